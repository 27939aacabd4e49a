/*
 * Splits INI text into classified lines, and holds the matching rules for reading and storing a
 * value. Each step finds where a line ends, moves the position past that end, then classifies the
 * bytes before it. Results are offsets and views into the caller's text, so that text must outlive
 * them.
 */
#include "settings/ini_lines.h"

#include "text/blank_trim.h"

namespace quillfen {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Fills in what the line holds, from its bytes alone.
void Classify(std::string_view text, IniLine& line) {
  const std::string_view bytes = text.substr(line.begin, line.end - line.begin);
  const std::size_t first = bytes.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    line.kind = IniLine::Kind::kBlank;
    return;
  }
  if (bytes[first] == ';' || bytes[first] == '#') {
    line.kind = IniLine::Kind::kComment;
    return;
  }
  if (bytes[first] == '[') {
    const std::size_t close = bytes.find(']', first);
    if (close == std::string_view::npos) return;  // neither header nor entry
    line.kind = IniLine::Kind::kSection;
    line.name = TrimSpacesAndTabs(bytes.substr(first + 1, close - first - 1));
    return;
  }
  // The first '=' splits the line, so "a=b=c" has the key a and the value "b=c".
  const std::size_t eq = bytes.find('=', first);
  if (eq == std::string_view::npos || eq == first) return;  // no value, or no key
  line.kind = IniLine::Kind::kEntry;
  line.name = TrimSpacesAndTabs(bytes.substr(first, eq - first));
  const std::size_t value = bytes.find_first_not_of(kBlanks, eq + 1);
  // With nothing but blanks after '=', the value starts at the line's end and is empty, which
  // still gives an editor a place to insert.
  line.valueBegin = line.begin + (value == std::string_view::npos ? bytes.size() : value);
}

}  // namespace

// pos_ copies start_, so start_ must stay declared before it.
IniLines::IniLines(std::string_view text)
    : text_(text), start_(text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0), pos_(start_) {}

std::optional<IniLine> IniLines::Next() {
  if (pos_ >= text_.size()) return std::nullopt;
  IniLine line;
  line.begin = pos_;
  line.end = text_.find_first_of(kIniLineEnds, pos_);
  if (line.end == std::string_view::npos) line.end = text_.size();
  std::size_t endBytes = 0;
  if (line.end < text_.size()) {
    // CR LF counts as one line end; taken apart, it would yield an extra blank line. The size
    // check covers a CR that is the last byte.
    const bool crlf = text_[line.end] == '\r' && line.end + 1 < text_.size() && text_[line.end + 1] == '\n';
    endBytes = crlf ? 2 : 1;
  }
  line.lineEnd = text_.substr(line.end, endBytes);
  pos_ = line.end + endBytes;
  Classify(text_, line);
  return line;
}

std::string_view IniValueAsRead(std::string_view stored) {
  while (!stored.empty() && IsBlank(stored.back())) stored.remove_suffix(1);
  // The size check keeps a lone quote, which is both first and last byte, as it is.
  if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') stored = stored.substr(1, stored.size() - 2);
  return stored;
}

std::string IniStoredForm(std::string_view value) {
  value = value.substr(0, value.find_first_of(kIniLineEnds));
  // A value already in quotes gets a second pair: "a" is stored as ""a"", and reading strips only
  // the outer one.
  const bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                        (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  return quote ? '"' + std::string(value) + '"' : std::string(value);
}

std::string_view WholeLinesWithin(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0) {
    const auto at = text.find_last_of(kIniLineEnds, end - 1);
    if (at == std::string_view::npos) break;
    // Skips a CR split from its LF by the limit. For "a\r\nb\r\n" and limit 5, the CR at 4 is
    // passed over and the first 3 bytes are returned.
    if (!(text[at] == '\r' && at + 1 == limit && text[at + 1] == '\n')) return text.substr(0, at + 1);
    end = at;
  }
  return {};
}

}  // namespace quillfen
