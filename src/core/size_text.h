#pragma once

#include <cstdint>
#include <string>

namespace quillfen {

struct SizeTexts {
  std::string size;     // shown in the "Size" column, e.g. "3 KB"
  std::string sortKey;  // not shown; read back as a number when sorting by size
};

// The two texts of a file of high * 2^32 + low bytes.
SizeTexts FormatSize(std::uint32_t high, std::uint32_t low);

// Same, from a 64-bit byte count.
SizeTexts FormatSize(std::uint64_t bytes);

// The number the size comparer reads back from the sort key text. Equal to
// the byte count below 10^15 bytes; above it the key keeps 15 digits.
double SortKeyValue(std::uint64_t bytes);

// A short size for totals, e.g. "512 B", "1.5 KB", "12.3 MB": one decimal
// from KB on, in the unit that keeps the rounded figure below 1024.
std::string ShortSizeText(std::uint64_t bytes);

}  // namespace quillfen
