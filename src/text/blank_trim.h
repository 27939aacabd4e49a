#pragma once

#include <string_view>

namespace quillfen {

// Cuts every leading and trailing byte with a code of 32 or less: spaces and
// all control characters. The rule for the folder field and the custom masks.
constexpr std::string_view TrimControlsAndSpaces(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// Cuts only spaces and tabs at both ends: the rule for names in an INI line.
constexpr std::string_view TrimSpacesAndTabs(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

}  // namespace quillfen
