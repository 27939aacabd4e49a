#include "jobs/sort_job.h"

#include <exception>
#include <utility>

#include "core/debug_check.h"
#include "core/failure_reason.h"

namespace quillfen {

SortEnd SortWithSelection(const SortFunction& sort, const std::vector<ResultRow>& rows, SortColumn column, bool descending,
                          bool ranked, const RowSelection& selection) noexcept {
  SortEnd end;
  try {
    end.order = sort(rows, column, descending, ranked);
    end.selection = RowSelection(end.order.rows, selection, end.order.from);
  } catch (...) {
    // The rows stay in the order they had, which is still a list.
    end.order = {};
    end.selection = {};
    end.failure = FailureReason(std::current_exception());
  }
  return end;
}

ResultList::Discarded TakeSort(ResultList& list, SortEnd& end, SelectionReplay& changes) {
  QUILLFEN_ASSERT(!end.failure && end.order.rows.size() == list.size());  // the rows did not change meanwhile
  changes.ReplayInOrder(list, end.selection, end.order.rows, end.order.from);
  return list.TakeOrder(std::move(end.order), std::move(end.selection));
}

}  // namespace quillfen
