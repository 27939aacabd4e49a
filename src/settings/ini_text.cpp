#include "settings/ini_text.h"

#include <algorithm>

// Only this file instantiates the parser; its char version needs no
// conversion library and passes bytes through untouched.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace quillfen {
namespace {

// The text as the parser must see it to read it line by line, as the
// editor does. The parser stops at a NUL byte, so a NUL ends a line
// instead; and it reads a section name from '[' across line ends up to
// the next ']', so a '[' line without ']' is blanked out.
std::string LineByLine(std::string_view text) {
  std::string lines(text);
  std::replace(lines.begin(), lines.end(), '\0', '\n');
  // The parser skips a byte order mark at the start.
  for (std::size_t pos = lines.starts_with("\xEF\xBB\xBF") ? 3 : 0; pos < lines.size();) {
    std::size_t end = lines.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = lines.size();
    const auto line = lines.begin() + static_cast<std::ptrdiff_t>(pos);
    const auto lineEnd = lines.begin() + static_cast<std::ptrdiff_t>(end);
    const auto first = std::find_if(line, lineEnd, [](char c) { return c != ' ' && c != '\t'; });
    if (first != lineEnd && *first == '[' && std::find(first, lineEnd, ']') == lineEnd) {
      std::fill(first, lineEnd, ' ');
    }
    pos = end + 1;
  }
  return lines;
}

}  // namespace

struct IniText::Parsed {
  CSimpleIniA ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
};

IniText::IniText(std::string_view text) : parsed_(std::make_unique<Parsed>()) {
  const std::string lines = LineByLine(text);
  // A value may be put in double quotes to keep blanks at its ends.
  parsed_->ini.SetQuotes(true);
  // The parser fails only when out of memory; then nothing is found.
  if (parsed_->ini.LoadData(lines.data(), lines.size()) < 0) parsed_->ini.Reset();
}

IniText::~IniText() = default;
IniText::IniText(IniText&&) noexcept = default;
IniText& IniText::operator=(IniText&&) noexcept = default;

std::optional<std::string> IniText::Find(std::string_view section, std::string_view key) const {
  const char* value = parsed_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace quillfen
