/*
 * Rewrites a name as one line of readable UTF-8. AppendShownName walks the bytes once, taking a
 * whole UTF-8 sequence at a time and either copying or escaping it.
 */
#include "actions/shown_name.h"

#include "text/utf8_sequence.h"

namespace quillfen {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, char letter, unsigned value, int digits) {
  out += '\\';
  out += letter;
  // Takes the highest digit first: 0x1b with 2 digits shifts by 4, then 0, giving "1" and "b".
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

bool ShownEscaped(char32_t c) {
  return (c >= 0x80 && c < 0xA0) || c == 0x061C || (c >= 0x200B && c <= 0x200F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void AppendShownName(std::string& out, std::string_view bytes, PathForm form) {
  out.reserve(out.size() + bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = Utf8SequenceLength(bytes, i);
    // Only the one bad byte is passed over, so a valid sequence right after it is still
    // recognised.
    if (length == 0) {
      AppendHex(out, 'x', byte, 2);
      ++i;
      continue;
    }
    if (length == 1) {
      if (byte >= '\a' && byte <= '\r') {  // the seven with a letter of their own
        out += '\\';
        // The codes run from 7 to 13 in the order of these letters: a tab is 9, index 2, 't'.
        out += "abtnvfr"[byte - '\a'];
      } else if (byte < 0x20 || byte == 0x7F) {
        AppendHex(out, 'x', byte, 2);
      } else {
        // This backslash is a separator, so it skips the doubling below.
        if (byte == '/' && form == PathForm::kWindows) {
          out += '\\';
          ++i;
          continue;
        }
        if (byte == '\\') out += '\\';
        out += static_cast<char>(byte);
      }
    } else if (const char32_t c = Utf8CodePoint(bytes, i, length); ShownEscaped(c)) {
      // Four digits are enough: the highest character ShownEscaped accepts is U+FEFF.
      AppendHex(out, 'u', static_cast<unsigned>(c), 4);
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
}

std::string ShownName(std::string_view bytes, PathForm form) {
  std::string shown;
  AppendShownName(shown, bytes, form);
  return shown;
}

}  // namespace quillfen
