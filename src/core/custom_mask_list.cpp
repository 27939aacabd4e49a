/*
 * Scans the text once from left to right, cutting an item at each separator outside quotes:
 * a;'b;c' gives a and 'b;c'.
 */
#include "core/custom_mask_list.h"

namespace quillfen {

std::vector<std::string> SplitCustomTypes(std::string_view text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (i < n && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
    const std::size_t start = i;
    while (i < n && text[i] != ';' && text[i] != '\r' && text[i] != '\n') {
      if (text[i] == '"' || text[i] == '\'') {
        const char quote = text[i++];
        while (i < n && text[i] != quote) ++i;
        // A quote left open runs to the end of the text, separators included.
        if (i < n) ++i;
      } else {
        ++i;
      }
    }
    if (i > start) items.emplace_back(text.substr(start, i - start));
    if (i >= n) break;
    ++i;
  }
  return items;
}

}  // namespace quillfen
