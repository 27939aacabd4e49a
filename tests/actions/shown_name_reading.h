#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillfen::testing {

// Reads a name as ShownName (actions/shown_name.h) shows it back into its
// bytes, as a user or a script would: "\\" a backslash, "\a".."\r" their
// controls, "\xHH" the byte, "\uHHHH" the character in UTF-8. Nothing when
// the text holds a backslash that starts none of these, or a raw control
// character, which ShownName never leaves.
inline std::optional<std::string> ReadShownName(std::string_view shown) {
  const auto hex = [&](std::size_t at, std::size_t digits) -> std::optional<unsigned> {
    if (at + digits > shown.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      const char c = shown[at + k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
  };
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (c != '\\') {
      bytes += static_cast<char>(c);
      continue;
    }
    if (++i == shown.size()) return std::nullopt;
    const char kind = shown[i];
    if (const char* letter = kind != '\0' ? std::char_traits<char>::find("abtnvfr", 7, kind) : nullptr) {
      bytes += static_cast<char>('\a' + (letter - "abtnvfr"));
    } else if (kind == '\\') {
      bytes += '\\';
    } else if (kind == 'x') {
      const auto value = hex(i + 1, 2);
      if (!value) return std::nullopt;
      bytes += static_cast<char>(*value);
      i += 2;
    } else if (kind == 'u') {
      const auto value = hex(i + 1, 4);
      if (!value) return std::nullopt;
      const unsigned u = *value;
      if (u < 0x800) {
        bytes += static_cast<char>(0xC0 | (u >> 6));
      } else {
        bytes += static_cast<char>(0xE0 | (u >> 12));
        bytes += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      }
      bytes += static_cast<char>(0x80 | (u & 0x3F));
      i += 4;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace quillfen::testing
