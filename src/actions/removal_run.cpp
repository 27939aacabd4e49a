#include "actions/removal_run.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <utility>

#include "core/failure_reason.h"
#include "core/trash_pass_record.h"
#include "platform/free_space.h"
#include "platform/trash_directory.h"
#include "platform/undo_journal.h"

namespace quillfen {

namespace {

// A file system the selected rows lie on: a folder on it, and its free space then.
struct FreeSpaceAt {
  std::uint64_t device = 0;
  std::string folder;
  std::optional<std::uint64_t> before;
};

// One folder for each file system of the selected rows, with its free space
// now. The rows of one device are seldom spread over more than a few.
std::vector<FreeSpaceAt> FreeSpaceOfSelected(const ResultList& list) noexcept {
  std::vector<FreeSpaceAt> spaces;
  try {
    for (std::optional<std::size_t> i = list.FirstSelected(); i; i = list.FirstSelected(*i + 1)) {
      const std::uint64_t device = list.Identity(*i).device;
      if (std::any_of(spaces.begin(), spaces.end(), [&](const FreeSpaceAt& s) { return s.device == device; })) continue;
      std::string_view path = list.Path(*i);
      if (path.ends_with('/')) path.remove_suffix(1);
      const std::size_t slash = path.rfind('/');
      if (slash == std::string_view::npos) continue;
      std::string folder(path.substr(0, slash + 1));
      const std::optional<std::uint64_t> before = AvailableBytes(folder);
      spaces.push_back({.device = device, .folder = std::move(folder), .before = before});
    }
  } catch (...) {
    spaces.clear();  // no memory: nothing is measured
  }
  return spaces;
}

// How much the free space of `spaces` grew since they were read; nothing
// when one of them could not be read.
std::optional<std::int64_t> FreeSpaceGain(const std::vector<FreeSpaceAt>& spaces) {
  if (spaces.empty()) return std::nullopt;
  std::int64_t gain = 0;
  for (const FreeSpaceAt& space : spaces) {
    const std::optional<std::uint64_t> after = AvailableBytes(space.folder);
    if (!space.before || !after) return std::nullopt;
    gain += static_cast<std::int64_t>(*after) - static_cast<std::int64_t>(*space.before);
  }
  return gain;
}

}  // namespace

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
  // Measured on each file system the selected rows lie on, before the first
  // file goes and after the last: what the pass freed, as far as no other
  // writer moved it meanwhile. A trash pass frees nothing until the trash
  // is emptied.
  std::vector<FreeSpaceAt> spaces;
  if (!recycle && hooks.measureFreeSpace) spaces = FreeSpaceOfSelected(list);
  SelectedRemoval removal =
      RemoveSelected(list, recycle, remover, hooks.stop, hooks.progress, hooks.beforeStep, hooks.keepGoing);
  if (!spaces.empty()) removal.freeSpaceGain = FreeSpaceGain(spaces);
  try {
    removal.trashed.startFolder = place.searchedFolder;
  } catch (...) {
    // Without the folder the record could not be undone: it is not kept.
    removal.trashed = {};
    removal.recordError = ENOMEM;
    return removal;
  }
  removal.trashed.startIdentity = place.searchedIdentity;
  removal.trashed.id = NewPassId();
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
  // What a stop left untried, and what failed but may come back once the
  // cause is mended, stay in the trash and an undo still offers them.
  try {
    run.untried = TakeNotRestored(run.rows, outcome);
  } catch (...) {
    // Out of memory: those files stay in the trash, no longer offered.
    run.untried = {};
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
  // Each item is named in the undo's journal before it moves out, so that a
  // kill leaves nothing a later start cannot finish.
  std::unique_ptr<UndoJournal> journal;
  if (!stateFolder.empty()) {
    try {
      if (UndoJournal::Open(stateFolder, pass->id, journal) == 0) {
        restore = [&journal, inner = std::move(restore)](const TrashedRow& row) {
          if (row.placement != nullptr && row.placement->directory != nullptr) {
            journal->Note(row.placement->directory->path(), row.placement->trashName);
          }
          return inner(row);
        };
      }
    } catch (...) {
      // No memory for the journal: the undo goes on without it.
      journal.reset();
    }
  }
  run.rows = std::move(pass->rows);
  Restore(run, restore, hooks);
  run.untried.startFolder = std::move(pass->startFolder);
  run.untried.startIdentity = pass->startIdentity;
  run.untried.id = pass->id;
  // What is left in the trash stays on offer, after a restart too, unless a
  // newer pass has its own record by now.
  if (!stateFolder.empty()) run.writeError = ReplaceUndoneTrashPass(stateFolder, run.untried);
  return run;
}

}  // namespace quillfen
