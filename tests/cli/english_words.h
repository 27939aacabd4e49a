#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_table.h"

namespace quillfen::testing {

inline bool AsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The runs of four or more ASCII letters in `text` that `allowed` does not
// hold: the English a text meant to be Chinese still has. What stands
// between single quotes ('*.o;target/') is typed input, not words, and is
// left out.
inline std::vector<std::string> EnglishWords(std::string_view text, const std::set<std::string>& allowed) {
  std::vector<std::string> words;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size();) {
    // An apostrophe inside a word ("window's") opens no quote.
    const bool apostrophe = i > 0 && i + 1 < text.size() && AsciiLetter(text[i - 1]) && AsciiLetter(text[i + 1]);
    if (text[i] == '\'' && !apostrophe) quoted = !quoted;
    if (quoted || !AsciiLetter(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && AsciiLetter(text[end])) ++end;
    const std::string word(text.substr(i, end - i));
    if (word.size() >= 4 && !allowed.contains(word)) words.push_back(word);
    i = end;
  }
  return words;
}

// The words of the names every option goes by, and of its value ("LIST",
// "path", "size"): these stay as typed.
inline std::set<std::string> OptionWords() {
  std::set<std::string> words;
  auto add = [&](std::string_view name) {
    for (const std::string& word : EnglishWords(name, {})) words.insert(word);
  };
  for (const OptionSpec& entry : OptionTable()) {
    add(entry.name);
    add(entry.shortName);
    add(entry.value);
  }
  return words;
}

}  // namespace quillfen::testing
