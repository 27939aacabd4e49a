/*
 * Converts names between UTF-16 code units and UTF-8 bytes, and paths between the program's form
 * and the one Win32 takes. Utf8FromWide joins surrogate pairs and lets Append write the bytes;
 * WideFromUtf8 has SequenceAt read them back and splits large values into pairs again. SystemPath
 * and ProgramPath build on these two, adding or dropping the prefix and turning the separators.
 */
#include "platform/windows/wide_text.h"

#include <cstdint>

namespace quillfen {
namespace {

void Append(std::string& out, char32_t c) {
  const auto put = [&](std::uint32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of the sequence at bytes[i] in the form Utf8FromWide writes
// (well-formed UTF-8, or a surrogate's three bytes), 0 when there is none;
// `c` gets its value.
std::size_t SequenceAt(std::string_view bytes, std::size_t i, char32_t& c) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  std::size_t length;
  char32_t least;  // the smallest value of that length: shorter forms are overlong
  // 80..BF only continue a sequence, C0 and C1 could only begin overlong forms, and F5 and up
  // would pass 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (at(k) & 0x3F);
  }
  // E0 80 80 decodes to 0, below 0x800, and is refused; ED A0 80 gives 0xD800 and must pass, being
  // a lone surrogate's form.
  return c >= least && c <= 0x10FFFF ? length : 0;
}

}  // namespace

std::string Utf8FromWide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(wide[i]);
    if (IsHigh(unit) && i + 1 < wide.size() && IsLow(static_cast<char16_t>(wide[i + 1]))) {
      const char32_t low = static_cast<char16_t>(wide[++i]);
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else {
      Append(out, unit);  // a lone surrogate too: its three bytes
    }
  }
  return out;
}

std::wstring WideFromUtf8(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    const std::size_t length = SequenceAt(bytes, i, c);
    if (length == 0) {
      out.push_back(L'\uFFFD');
      // Only one byte is skipped, so a good character after a broken sequence survives: E2 82 41
      // gives two U+FFFD and then 'A'.
      ++i;
      continue;
    }
    i += length;
    if (c >= 0x10000) {
      out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

std::wstring SystemPath(std::string_view path) {
  std::wstring wide = WideFromUtf8(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  const bool drive = wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\';
  // The '?' test leaves a path that already has the prefix as it is. Otherwise //server/share/a
  // becomes \\?\UNC\server\share\a, its two leading separators replaced by the prefix.
  const bool share = wide.size() >= 3 && wide[0] == L'\\' && wide[1] == L'\\' && wide[2] != L'?';
  if (drive) return L"\\\\?\\" + wide;
  if (share) return L"\\\\?\\UNC\\" + wide.substr(2);
  return wide;
}

std::string ProgramPath(std::wstring_view path) {
  std::wstring_view rest = path;
  std::string out;
  // Tested before the shorter prefix, which it also begins with; the other order would leave
  // "UNC/" in front of the server.
  if (rest.starts_with(L"\\\\?\\UNC\\")) {
    rest.remove_prefix(8);
    out = "//";
  } else if (rest.starts_with(L"\\\\?\\")) {
    rest.remove_prefix(4);
  }
  out += Utf8FromWide(rest);
  // Safe byte by byte, as every byte of a multi-byte sequence is 0x80 or above.
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

}  // namespace quillfen
