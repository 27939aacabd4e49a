#pragma once

#include <optional>
#include <string>

#include "actions/removal_run.h"
#include "core/result_list.h"
#include "core/row_selection.h"
#include "core/undo_pass.h"
#include "jobs/selection_replay.h"

namespace quillfen {

// What an undo hands back, made on its worker.
struct UndoEnd {
  UndoRun run;
  // The list with the rows that came back; none when it could not be made
  // (out of memory), and TakeUndo adds them itself.
  std::optional<ResultList::Appended> appended = {};
};

// The worker's half of an undo: the undo with its bookkeeping (RunUndo: of
// `pass`, or of the record in `stateFolder` when there is none), then
// `list` made with the rows that came back appended, selected, to
// `selection` (the list's selection as the undo began). The list's rows
// must not change meanwhile; nothing leaves this function.
UndoEnd UndoTrashPass(std::optional<TrashPass> pass, const std::string& stateFolder, const ResultList& list,
                      RowSelection selection, RestoreFunction restore, const PassHooks& hooks) noexcept;

// The window's half: the list with the rows back in place of `list`'s, in
// constant time, with the selection changes noted meanwhile replayed on the
// rows that were there. When the worker could not make it, the rows are
// added here (a walk of every row) to the selection as it is now.
ResultList::Discarded TakeUndo(ResultList& list, UndoEnd& end, SelectionReplay& changes);

}  // namespace quillfen
