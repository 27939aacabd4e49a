#include "settings/ini_splice.h"

#include <algorithm>
#include <optional>

namespace quillfen {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";
// A NUL byte ends a line too, as it does for the parser (see ini_text.cpp).
constexpr std::string_view kLineEnds("\r\n\0", 3);

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The line break the text already uses, so added lines match it.
std::string_view LineBreakOf(std::string_view text) {
  const auto at = text.find_first_of("\r\n");
  if (at == std::string_view::npos || text[at] == '\n') return "\n";
  return (at + 1 < text.size() && text[at + 1] == '\n') ? "\r\n" : "\r";
}

}  // namespace

std::string SpliceIniValue(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view storedValue) {
  const std::size_t start = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  const std::string_view lineBreak = LineBreakOf(text);

  bool inSection = false;
  bool lastLineBlank = true;
  std::optional<std::size_t> sectionEnd;  // end of the section's last entry or header
  std::optional<std::size_t> valueBegin, valueEnd;

  for (std::size_t pos = start; pos < text.size();) {
    std::size_t end = text.find_first_of(kLineEnds, pos);
    if (end == std::string_view::npos) end = text.size();
    std::size_t next = end;
    if (next < text.size()) next += text.substr(end).starts_with("\r\n") ? 2 : 1;
    const std::string_view line = text.substr(pos, end - pos);
    const std::size_t lineStart = pos;
    pos = next;

    const auto first = line.find_first_not_of(kBlanks);
    lastLineBlank = first == std::string_view::npos;
    if (lastLineBlank || line[first] == ';' || line[first] == '#') continue;

    if (line[first] == '[') {
      const auto close = line.find(']', first);
      if (close == std::string_view::npos) continue;  // not a header, and not an entry either
      inSection = SameName(Trim(line.substr(first + 1, close - first - 1)), section);
      if (inSection) sectionEnd = end;
      continue;
    }
    if (!inSection) continue;

    const auto eq = line.find('=', first);
    if (eq == std::string_view::npos || eq == first) continue;
    sectionEnd = end;
    if (SameName(Trim(line.substr(first, eq - first)), key)) {
      // The last occurrence is the one that is read, so it is the one to change.
      const auto valueFirst = line.find_first_not_of(kBlanks, eq + 1);
      valueBegin = lineStart + (valueFirst == std::string_view::npos ? line.size() : valueFirst);
      valueEnd = end;
    }
  }

  std::string out;
  out.reserve(text.size() + section.size() + key.size() + storedValue.size() + 8);
  if (valueBegin) {
    out.append(text.substr(0, *valueBegin)).append(storedValue).append(text.substr(*valueEnd));
  } else if (sectionEnd) {
    out.append(text.substr(0, *sectionEnd)).append(lineBreak).append(key).append("=");
    out.append(storedValue).append(text.substr(*sectionEnd));
  } else {
    out.append(text);
    if (text.size() > start && kLineEnds.find(text.back()) == std::string_view::npos) out.append(lineBreak);
    if (!lastLineBlank) out.append(lineBreak);  // one blank line between sections
    out.append("[").append(section).append("]").append(lineBreak);
    out.append(key).append("=").append(storedValue).append(lineBreak);
  }
  return out;
}

}  // namespace quillfen
