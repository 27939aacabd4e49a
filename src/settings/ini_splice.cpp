#include "settings/ini_splice.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "text/ascii_fold.h"
#include "text/blank_trim.h"

namespace quillfen {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";
// A NUL byte ends a line too, as it does for the reader (see ini_text.cpp).
constexpr std::string_view kLineEnds("\r\n\0", 3);

// Section and key names compare without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value as it goes onto its line: one line, in quotes when reading
// would otherwise trim blanks from it or strip quotes off it.
std::string StoredForm(std::string_view value) {
  value = value.substr(0, value.find_first_of(kLineEnds));
  const bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                        (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  return quote ? '"' + std::string(value) + '"' : std::string(value);
}

// A key to set, with where it was found.
struct Target {
  std::string_view key;
  std::string stored;
  std::size_t section = 0;                          // index into the list of sections
  std::optional<std::size_t> valueBegin, valueEnd;  // its last value in the text
};

struct Section {
  std::string_view name;
  std::optional<std::size_t> end;  // end of the last entry or header of the section
};

struct Edit {
  std::size_t at;
  std::size_t erase;
  std::string insert;
};

// One pass of setting values: what to set, then where each goes in the text.
class Splice {
 public:
  explicit Splice(std::span<const IniValue> values) {
    for (const IniValue& v : values) {
      auto s = std::ranges::find_if(sections_, [&](const Section& x) { return SameName(x.name, v.section); });
      if (s == sections_.end()) s = sections_.insert(sections_.end(), Section{v.section, std::nullopt});
      const auto index = static_cast<std::size_t>(s - sections_.begin());
      auto t =
          std::ranges::find_if(targets_, [&](const Target& x) { return x.section == index && SameName(x.key, v.key); });
      if (t == targets_.end()) {
        targets_.push_back({v.key, StoredForm(v.value), index, std::nullopt, std::nullopt});
      } else {
        t->stored = StoredForm(v.value);
      }
    }
  }

  std::string Apply(std::string_view text) {
    start_ = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    Scan(text);
    std::string out = Edited(text);
    AppendMissingSections(out);
    return out;
  }

 private:
  // Finds the sections and keys to set, and how the text ends its lines.
  void Scan(std::string_view text) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t current = kNone;  // the section the scan is in, if it is one of ours
    std::size_t lf = 0, crlf = 0, cr = 0;
    for (std::size_t pos = start_; pos < text.size();) {
      std::size_t end = text.find_first_of(kLineEnds, pos);
      if (end == std::string_view::npos) end = text.size();
      std::size_t next = end;
      if (end < text.size()) {
        if (text[end] == '\n') {
          ++lf, ++next;
        } else if (text[end] == '\r') {
          const bool pair = end + 1 < text.size() && text[end + 1] == '\n';
          ++(pair ? crlf : cr);
          next += pair ? 2 : 1;
        } else {
          ++next;  // NUL
        }
      }
      const std::string_view line = text.substr(pos, end - pos);
      const std::size_t lineStart = pos;
      pos = next;

      const auto first = line.find_first_not_of(kBlanks);
      lastLineBlank_ = first == std::string_view::npos;
      if (lastLineBlank_ || line[first] == ';' || line[first] == '#') continue;

      if (line[first] == '[') {
        const auto close = line.find(']', first);
        if (close == std::string_view::npos) continue;  // not a header, and not an entry either
        const std::string_view name = TrimSpacesAndTabs(line.substr(first + 1, close - first - 1));
        current = kNone;
        for (std::size_t i = 0; i < sections_.size(); ++i) {
          if (SameName(sections_[i].name, name)) current = i;
        }
        if (current != kNone) sections_[current].end = end;
        continue;
      }
      if (current == kNone) continue;

      const auto eq = line.find('=', first);
      if (eq == std::string_view::npos || eq == first) continue;
      sections_[current].end = end;
      const std::string_view key = TrimSpacesAndTabs(line.substr(first, eq - first));
      for (Target& t : targets_) {
        if (t.section != current || !SameName(t.key, key)) continue;
        // The last occurrence is the one that is read, so it is the one to change.
        const auto valueFirst = line.find_first_not_of(kBlanks, eq + 1);
        t.valueBegin = lineStart + (valueFirst == std::string_view::npos ? line.size() : valueFirst);
        t.valueEnd = end;
      }
    }
    lineBreak_ = (crlf > 0 && lf == 0 && cr == 0) ? "\r\n" : (cr > 0 && lf == 0 && crlf == 0) ? "\r" : "\n";
  }

  // Values found are replaced where they stand; missing keys of a section
  // present go after its last line, in the order given.
  std::string Edited(std::string_view text) const {
    std::vector<Edit> edits;
    for (const Target& t : targets_) {
      if (t.valueBegin) edits.push_back({*t.valueBegin, *t.valueEnd - *t.valueBegin, t.stored});
    }
    for (std::size_t i = 0; i < sections_.size(); ++i) {
      if (!sections_[i].end) continue;
      Edit added{*sections_[i].end, 0, {}};
      for (const Target& t : targets_) {
        if (t.section == i && !t.valueBegin) added.insert.append(lineBreak_).append(t.key).append("=").append(t.stored);
      }
      if (!added.insert.empty()) edits.push_back(std::move(added));
    }
    // Replacements were pushed first, so at one position a value comes before
    // the lines added after it.
    std::ranges::stable_sort(edits, {}, &Edit::at);

    std::string out;
    std::size_t done = 0;
    for (const Edit& e : edits) {
      out.append(text.substr(done, e.at - done)).append(e.insert);
      done = e.at + e.erase;
    }
    out.append(text.substr(done));
    return out;
  }

  // Missing sections go at the end, one blank line before each.
  void AppendMissingSections(std::string& out) {
    for (std::size_t i = 0; i < sections_.size(); ++i) {
      if (sections_[i].end) continue;
      if (out.size() > start_ && kLineEnds.find(out.back()) == std::string_view::npos) out.append(lineBreak_);
      if (!lastLineBlank_) out.append(lineBreak_);
      out.append("[").append(sections_[i].name).append("]").append(lineBreak_);
      for (const Target& t : targets_) {
        if (t.section == i) out.append(t.key).append("=").append(t.stored).append(lineBreak_);
      }
      lastLineBlank_ = false;
    }
  }

  std::vector<Section> sections_;
  std::vector<Target> targets_;
  std::size_t start_ = 0;  // after a byte order mark
  bool lastLineBlank_ = true;
  std::string_view lineBreak_ = "\n";
};

}  // namespace

std::string WithIniValues(std::string_view text, std::span<const IniValue> values) {
  return Splice(values).Apply(text);
}

}  // namespace quillfen
