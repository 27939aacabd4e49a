#include "platform/wildcard_mask.h"

#include <cstddef>

#include "text/ascii_fold.h"
#include "text/utf8_sequence.h"

namespace quillfen {
namespace {

// Length of the character at s[i]: a whole well-formed UTF-8 sequence, else
// one byte, so each byte of an ill-formed sequence is a character of its own.
std::size_t CharLength(std::string_view s, std::size_t i) {
  const std::size_t length = Utf8SequenceLength(s, i);
  return length == 0 ? 1 : length;
}

bool EqualFolded(std::string_view folded, std::string_view name, std::size_t at) {
  for (std::size_t k = 0; k < folded.size(); ++k) {
    if (folded[k] != AsciiUpper(name[at + k])) return false;
  }
  return true;
}

std::size_t FindFolded(std::string_view name, std::string_view folded, std::size_t from) {
  if (folded.size() > name.size()) return std::string_view::npos;
  for (std::size_t i = from; i + folded.size() <= name.size(); ++i) {
    if (EqualFolded(folded, name, i)) return i;
  }
  return std::string_view::npos;
}

// General matcher: greedy with backtracking to the last star, advancing by
// whole characters so '?' never splits a UTF-8 sequence.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += CharLength(name, n);
    } else if (p < pattern.size() && pattern[p] == AsciiUpper(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      starN += CharLength(name, starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

WildcardMask::Pattern WildcardMask::Compile(std::string_view text) {
  Pattern pattern;
  for (char c : text) pattern.text += AsciiUpper(c);
  pattern.starOnly = pattern.text.find('?') == std::string::npos;
  if (!pattern.starOnly) return pattern;
  std::string run;
  for (char c : pattern.text) {
    if (c == '*') {
      pattern.runs.push_back(run);
      run.clear();
    } else {
      run += c;
    }
  }
  pattern.runs.push_back(run);
  return pattern;
}

bool WildcardMask::Pattern::Matches(std::string_view name) const {
  if (!starOnly) return GlobMatch(text, name);
  if (runs.size() == 1) {  // no star at all
    return runs[0].size() == name.size() && EqualFolded(runs[0], name, 0);
  }
  // First run anchored at the start, last run at the end, the ones between
  // found leftmost in order: exact for patterns made of literals and stars.
  const std::string& first = runs.front();
  const std::string& last = runs.back();
  if (first.size() + last.size() > name.size()) return false;
  if (!EqualFolded(first, name, 0)) return false;
  if (!EqualFolded(last, name, name.size() - last.size())) return false;
  std::size_t pos = first.size();
  const std::size_t end = name.size() - last.size();
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    if (runs[i].empty()) continue;
    const std::size_t found = FindFolded(name.substr(0, end), runs[i], pos);
    if (found == std::string_view::npos) return false;
    pos = found + runs[i].size();
  }
  return true;
}

WildcardMask::WildcardMask(std::string_view mask) {
  if (mask.empty()) mask = "*.*";
  if (mask.find('/') != std::string_view::npos || mask.find('\0') != std::string_view::npos) {
    never_ = true;
    return;
  }
  main_ = Compile(mask);
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*") {
    hasAlternative_ = true;
    alternative_ = Compile(mask.substr(0, mask.size() - 2));
  }
}

bool WildcardMask::Matches(std::string_view name) const {
  if (never_) return false;
  return main_.Matches(name) || (hasAlternative_ && alternative_.Matches(name));
}

}  // namespace quillfen
