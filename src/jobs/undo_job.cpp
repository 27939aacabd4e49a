#include "jobs/undo_job.h"

#include <utility>

#include "core/debug_check.h"

namespace quillfen {

UndoEnd UndoTrashPass(std::optional<TrashPass> pass, const std::string& stateFolder, const ResultList& list,
                      RowSelection selection, RestoreFunction restore, const PassHooks& hooks) noexcept {
  UndoEnd end{.run = RunUndo(std::move(pass), stateFolder, std::move(restore), hooks)};
  const UndoRun& run = end.run;
  try {
    if (!run.outcome.restored.empty()) {
      if (hooks.beforeStep) hooks.beforeStep(ListStep::AppendedRows);
      end.appended = list.PrepareAppend(RowsBack(run.rows, run.outcome.restored), std::move(selection));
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
    // Its tally counts the selection as the undo began: it takes the changes
    // too. Counted again after a select all or none: constant time with every
    // row selected, else a step per selected linked row, which after a
    // select none are the rows that came back.
    const SelectionReplay::LinkedChanges linked = changes.Replay(list, appended.selection, appended.rows, appended.from);
    if (linked.recount) {
      ResultList::CountSelectedLinks(appended.selection, appended.links, appended.linkTally);
    } else {
      for (const auto& [path, entered] : linked.turns) {
        if (entered) {
          appended.linkTally.Enter(appended.links, path);
        } else {
          appended.linkTally.Leave(appended.links, path);
        }
      }
    }
    const bool taken = list.TakeAppended(std::move(appended), discarded);
    QUILLFEN_ASSERT(taken);  // the rows did not change during the undo
    if (taken) return discarded;
  }
  // The changes made during the undo are in the list's own selection already.
  changes.Clear();
  return list.AppendSelected(RowsBack(end.run.rows, end.run.outcome.restored));
}

}  // namespace quillfen
