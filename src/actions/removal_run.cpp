#include "actions/removal_run.h"

#include <cerrno>
#include <exception>
#include <utility>

#include "core/failure_reason.h"
#include "core/trash_pass_record.h"

namespace quillfen {

SelectedRemoval RunRemoval(const ResultList& list, bool recycle, PassRemover remover, const PassPlace& place,
                           const PassHooks& hooks) noexcept {
  try {
    if (!remover.remove) remover = ListedFileRemoval(place.searchedFolder, place.searchedIdentity, place.stateFolder);
  } catch (...) {
    // No memory for the remover: the pass ends before its first file.
    SelectedRemoval refused;
    refused.outcome.failure = RemovalFailure{.path = "", .error = FailureReason(std::current_exception())};
    return refused;
  }
  SelectedRemoval removal = RemoveSelected(list, recycle, remover, hooks.stop, hooks.progress, hooks.beforeStep, hooks.keepGoing);
  try {
    removal.trashed.startFolder = place.searchedFolder;
  } catch (...) {
    // Without the folder the record could not be undone: it is not kept.
    removal.trashed = {};
    removal.recordError = ENOMEM;
    return removal;
  }
  removal.trashed.startIdentity = place.searchedIdentity;
  if (!place.stateFolder.empty() && !removal.trashed.rows.empty()) {
    removal.recordError = SaveTrashPass(place.stateFolder, removal.trashed);
  }
  return removal;
}

namespace {

// Puts `run.rows` back and splits off what a stop left untried.
void Restore(UndoRun& run, const RestoreFunction& restore, const PassHooks& hooks) noexcept {
  UndoOutcome& outcome = run.outcome;
  try {
    RestoreRows(run.rows, restore, hooks.stop, hooks.progress, outcome);
  } catch (...) {
    // The files not tried stay in the trash and stay offered, as after a stop.
    outcome.stopped = true;
    ++outcome.failed;
    try {
      run.cutShort = FailureReason(std::current_exception());
      if (!outcome.firstFailure) outcome.firstFailure = RemovalFailure{.path = "", .error = *run.cutShort};
    } catch (...) {
      // No memory even for the reason: the stop and the failed count tell it.
    }
  }
  // Rows are tried last first, so those a stop left untried are the first
  // ones: they stay in the trash and an undo still offers them.
  if (outcome.stopped) {
    try {
      run.untried = TakeUntried(run.rows, outcome);
    } catch (...) {
      // Out of memory: those files stay in the trash, no longer offered.
      run.untried = {};
    }
  }
  for (const std::size_t i : outcome.restored) run.restoredBytes += run.rows[i].facts.bytes;
}

}  // namespace

UndoRun RunUndo(std::optional<TrashPass> pass, const std::string& stateFolder, RestoreFunction restore,
                const PassHooks& hooks, const std::function<RestoreFunction(RestoreFunction)>& wrapRestore) noexcept {
  UndoRun run;
  try {
    // An earlier run's pass is read here, on the undo's thread, as it may be long.
    if (!pass && !stateFolder.empty()) pass = LoadTrashPass(stateFolder, run.readError);
    if (run.readError != 0) return run;
    if (!pass || pass->rows.empty()) {
      run.nothing = true;
      return run;
    }
    if (!restore) {
      restore = ListedFileRestoration(pass->startFolder, pass->startIdentity);
      if (wrapRestore) restore = wrapRestore(std::move(restore));
    }
  } catch (...) {
    // No memory to read the record or make the restorer: nothing is tried,
    // and the record stays for a later undo.
    run.readError = ENOMEM;
    return run;
  }
  run.rows = std::move(pass->rows);
  Restore(run, restore, hooks);
  run.untried.startFolder = std::move(pass->startFolder);
  run.untried.startIdentity = pass->startIdentity;
  // What a stop left in the trash stays on offer, after a restart too.
  if (!stateFolder.empty()) run.writeError = SaveTrashPass(stateFolder, run.untried);
  return run;
}

}  // namespace quillfen
