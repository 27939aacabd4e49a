#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/result_row.h"
#include "core/sort_column.h"

namespace quillfen {

// Paths compared byte by byte with only ASCII a-z folded to A-Z; other bytes
// by unsigned value; a prefix comes first. Negative, zero or positive.
int ComparePaths(std::string_view a, std::string_view b);

// Byte counts compared through their sort keys: -1, 0 or +1.
int CompareSizes(std::uint64_t a, std::uint64_t b);

// The comparer of two rows: by path for the name column, by size for the
// size column, by modification time (an unknown one first) for the modified
// column; `descending` reverses the result.
int CompareRows(const ResultRow& a, const ResultRow& b, SortColumn column, bool descending);

// Sorts `rows` by `column` through CompareRows. Once rows have been sorted by
// path they carry their place in that order (`ranked`), and later path sorts
// compare those numbers instead of the paths.
void SortRows(std::vector<ResultRow>& rows, SortColumn column, bool descending, bool& ranked);

// Puts `rows`, as a search gathers them (each folder's together), in
// ascending path order as SortRows puts them, and ranks them as it does.
// In place: beside the rows it holds a few bytes a row, not a second copy
// of them. Whatever leaves rows out afterwards keeps the ranks of those
// left in order.
void PutInPathOrder(std::vector<ResultRow>& rows, bool& ranked);

// A sorted copy of rows that stay as they are (a view may still show them):
// the copy, and for each of its rows the index it had.
struct SortedCopy {
  std::vector<ResultRow> rows;
  std::vector<std::uint32_t> from;
  bool ranked = false;
  bool descending = false;
};
SortedCopy SortCopy(const std::vector<ResultRow>& rows, SortColumn column, bool descending, bool ranked);

}  // namespace quillfen
