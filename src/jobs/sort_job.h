#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result_list.h"
#include "core/row_order.h"
#include "core/row_selection.h"
#include "core/sort_column.h"
#include "jobs/selection_replay.h"

namespace quillfen {

// How a sort job orders the rows: SortCopy, unless a test hands in another
// (one that waits at a gate, say, to hold the sort while it acts).
using SortFunction =
    std::function<SortedCopy(const std::vector<ResultRow>& rows, SortColumn column, bool descending, bool ranked)>;

// What a sort on a worker hands back: the new order with the selection
// carried into it, or why it failed.
struct SortEnd {
  SortedCopy order;
  RowSelection selection;
  std::optional<std::string> failure;
};

// The worker's half of a sort: a sorted copy of `rows` (which stay as they
// are meanwhile) by `sort`, and `selection` (made for `rows`) carried into
// its order, a walk of every row. Whatever goes wrong (out of memory, say)
// leaves no order and says why; nothing leaves this function.
SortEnd SortWithSelection(const SortFunction& sort, const std::vector<ResultRow>& rows, SortColumn column, bool descending,
                          bool ranked, const RowSelection& selection) noexcept;

// The window's half after a sort that did not fail: the sorted copy in
// place of `list`'s rows, in constant time, with the selection changes
// noted meanwhile replayed on its selection.
ResultList::Discarded TakeSort(ResultList& list, SortEnd& end, SelectionReplay& changes);

}  // namespace quillfen
