#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/list_step.h"
#include "core/result_list.h"
#include "core/row_selection.h"
#include "core/undo_pass.h"
#include "jobs/selection_replay.h"

namespace quillfen {

// What an undo hands back, made on its worker.
struct UndoEnd {
  std::vector<TrashedRow> rows;  // those the undo was given; the untried moved out
  TrashPass untried;             // those a stop left in the trash, still offered
  UndoOutcome outcome;
  std::uint64_t restoredBytes = 0;
  // The list with the rows that came back; none when it could not be made
  // (out of memory), and TakeUndo adds them itself.
  std::optional<ResultList::Appended> appended;
  // Why the record of the pass could not be read or written again (errno), or 0.
  int recordError = 0;
};

// The worker's half of an undo: puts the files of `rows` back, last first
// (RestoreRows), and makes `list` with the rows that came back appended,
// selected, to `selection` (the list's selection as the undo began). The
// list's rows must not change meanwhile. Whatever goes wrong leaves the
// files not tried in the trash, still offered, as a stop does; nothing
// leaves this function.
UndoEnd UndoTrashPass(std::vector<TrashedRow> rows, const ResultList& list, RowSelection selection,
                      const RestoreFunction& restore, const std::atomic<bool>* stop,
                      const std::function<void(const RemovalProgress&)>& progress,
                      const BeforeListStep& beforeStep = {}) noexcept;

// The window's half: the list with the rows back in place of `list`'s, in
// constant time, with the selection changes noted meanwhile replayed on the
// rows that were there. When the worker could not make it, the rows are
// added here (a walk of every row) to the selection as it is now.
ResultList::Discarded TakeUndo(ResultList& list, UndoEnd& end, SelectionReplay& changes);

}  // namespace quillfen
