/*
 * Builds and parses the text of journal lines. Escaping leaves no space or line end inside a path
 * field, so a line is split at its spaces first and each path unescaped afterwards; the other
 * order would cut names that hold blanks.
 */
#include "platform/journal_format.h"

#include <cstdio>

namespace quillfen {

std::string PassText(std::uint64_t pass) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(pass));
  return text;
}

std::string JournalAsideName(std::uint64_t pass, std::size_t index) {
  return ".quillfen-removing-" + PassText(pass) + "-" + std::to_string(index);
}

void AppendJournalEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    // Where char is signed, a UTF-8 byte such as 0xE8 would be negative, pass the 0x20 test and
    // index before kDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == '%' || byte == 0x7f) {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    } else {
      out += c;
    }
  }
}

// The views point into `line`, which must outlive them. Two spaces in a row give an empty field,
// and an empty line gives one.
std::vector<std::string_view> JournalFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = line.find(' ', begin);
    fields.push_back(line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) return fields;
    begin = end + 1;
  }
}

std::optional<std::string> JournalUnescaped(std::string_view field) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // Both digits must lie inside the field: "a%2" has i = 1 and size 3, so it is refused.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = digit(field[i + 1]);
    const int low = digit(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace quillfen
