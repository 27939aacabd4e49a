#include "settings/ini_splice.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "settings/ini_lines.h"
#include "text/ascii_fold.h"

namespace quillfen {
namespace {

// Section and key names compare without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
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
      if (s == sections_.end()) s = sections_.insert(sections_.end(), Section{.name = v.section, .end = std::nullopt});
      const auto index = static_cast<std::size_t>(s - sections_.begin());
      auto t =
          std::ranges::find_if(targets_, [&](const Target& x) { return x.section == index && SameName(x.key, v.key); });
      if (t == targets_.end()) {
        targets_.push_back({.key = v.key,
                            .stored = IniStoredForm(v.value),
                            .section = index,
                            .valueBegin = std::nullopt,
                            .valueEnd = std::nullopt});
      } else {
        t->stored = IniStoredForm(v.value);
      }
    }
  }

  std::string Apply(std::string_view text) {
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
    IniLines lines(text);
    start_ = lines.start();
    while (const std::optional<IniLine> line = lines.Next()) {
      lf += line->lineEnd == "\n";
      crlf += line->lineEnd == "\r\n";
      cr += line->lineEnd == "\r";
      lastLineBlank_ = line->kind == IniLine::Kind::kBlank;
      if (line->kind == IniLine::Kind::kSection) {
        current = kNone;
        for (std::size_t i = 0; i < sections_.size(); ++i) {
          if (SameName(sections_[i].name, line->name)) current = i;
        }
        if (current != kNone) sections_[current].end = line->end;
      }
      if (line->kind != IniLine::Kind::kEntry || current == kNone) continue;
      sections_[current].end = line->end;
      for (Target& t : targets_) {
        // The last occurrence is the one that is read, so it is the one to change.
        if (t.section != current || !SameName(t.key, line->name)) continue;
        t.valueBegin = line->valueBegin;
        t.valueEnd = line->end;
      }
    }
    lineBreak_ = (crlf > 0 && lf == 0 && cr == 0) ? "\r\n" : (cr > 0 && lf == 0 && crlf == 0) ? "\r" : "\n";
  }

  // Values found are replaced where they stand; missing keys of a section
  // present go after its last line, in the order given.
  std::string Edited(std::string_view text) const {
    std::vector<Edit> edits;
    for (const Target& t : targets_) {
      if (t.valueBegin)
        edits.push_back({.at = *t.valueBegin, .erase = *t.valueEnd - *t.valueBegin, .insert = t.stored});
    }
    for (std::size_t i = 0; i < sections_.size(); ++i) {
      if (!sections_[i].end) continue;
      Edit added{.at = *sections_[i].end, .erase = 0, .insert = {}};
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
      if (out.size() > start_ && kIniLineEnds.find(out.back()) == std::string_view::npos) out.append(lineBreak_);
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
