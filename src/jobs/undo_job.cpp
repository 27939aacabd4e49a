#include "jobs/undo_job.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/debug_check.h"
#include "core/failure_reason.h"

namespace quillfen {

UndoEnd UndoTrashPass(std::vector<TrashedRow> rows, const ResultList& list, RowSelection selection,
                      const RestoreFunction& restore, const std::atomic<bool>* stop,
                      const std::function<void(const RemovalProgress&)>& progress,
                      const BeforeListStep& beforeStep) noexcept {
  UndoEnd end;
  end.rows = std::move(rows);
  UndoOutcome& outcome = end.outcome;
  try {
    RestoreRows(end.rows, restore, stop, progress, outcome);
  } catch (...) {
    // The files not tried stay in the trash and stay offered, as after a stop.
    outcome.stopped = true;
    ++outcome.failed;
    if (!outcome.firstFailure)
      outcome.firstFailure = RemovalFailure{.path = "", .error = FailureReason(std::current_exception())};
  }
  // Rows are tried last first, so those a stop left untried are the first
  // ones: they stay in the trash and an undo still offers them.
  if (outcome.stopped) {
    try {
      end.untried = TakeUntried(end.rows, outcome);
    } catch (...) {
      // Out of memory: those files stay in the trash, no longer offered.
      end.untried = {};
    }
  }
  for (const std::size_t i : outcome.restored) end.restoredBytes += end.rows[i].facts.bytes;
  try {
    if (!outcome.restored.empty()) {
      if (beforeStep) beforeStep(ListStep::AppendedRows);
      end.appended = list.PrepareAppend(RowsBack(end.rows, outcome.restored), std::move(selection));
    }
  } catch (...) {
    end.appended.reset();  // out of memory: TakeUndo adds the rows instead
  }
  return end;
}

ResultList::Discarded TakeUndo(ResultList& list, UndoEnd& end, SelectionReplay& changes) {
  ResultList::Discarded discarded;
  if (end.appended) {
    ResultList::Appended& appended = *end.appended;
    changes.Replay(appended.selection, appended.rows, appended.from);
    const bool taken = list.TakeAppended(std::move(appended), discarded);
    QUILLFEN_ASSERT(taken);  // the rows did not change during the undo
    if (taken) return discarded;
  }
  // The changes made during the undo are in the list's own selection already.
  changes.Clear();
  return list.AppendSelected(RowsBack(end.rows, end.outcome.restored));
}

}  // namespace quillfen
