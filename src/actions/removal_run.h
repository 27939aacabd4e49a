#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/list_step.h"
#include "core/removal_pass.h"
#include "core/result_list.h"
#include "core/selected_removal.h"
#include "core/undo_pass.h"
#include "platform/file_identity.h"

namespace quillfen {

// Where a pass's rows were listed, and where its bookkeeping goes.
struct PassPlace {
  std::string searchedFolder;  // ends with '/'
  FileIdentity searchedIdentity;
  // The user's state folder: the pass's journal and the last trash pass's
  // record. Empty: neither is kept.
  std::string stateFolder;
};

// Progress and the stop request, as a pass on the caller's thread heeds them.
struct PassHooks {
  const std::atomic<bool>* stop = nullptr;
  std::function<void(const RemovalProgress&)> progress = {};
  BeforeListStep beforeStep = {};
  bool keepGoing = false;  // a removal pass goes past a failure (RemoveItems)
  // A permanent pass measures how much free space its file systems gained
  // (SelectedRemoval::freeSpaceGain), for a front end that says it.
  bool measureFreeSpace = false;
};

// A removal pass with all its bookkeeping, on the calling thread (a job's
// worker, or the command line's own): removes `list`'s selected rows from
// the top down (RemoveSelected) through `remover`, or, when it has no
// `remove`, through the ListedFileRemoval of `place`; gives the trash
// record the searched folder and its identity; and, when a state folder is
// named and anything went to the trash, saves the record there, so that it
// outlives the program also when the pass was stopped by closing it (its
// errno in recordError). A pass that trashed nothing leaves the last record
// as it was. The list must not change meanwhile; nothing leaves this function.
SelectedRemoval RunRemoval(const ResultList& list, bool recycle, PassRemover remover, const PassPlace& place,
                           const PassHooks& hooks) noexcept;

// What an undo did, made on the thread that ran it.
struct UndoRun {
  // Nothing was there to undo: no record, or an empty one. Nothing was
  // tried and the record was left as it was.
  bool nothing = false;
  std::vector<TrashedRow> rows;  // those the undo was given; those not restored moved out
  // Those left in the trash, still offered: untried (a stop) or failed for
  // a cause that may be mended (the place taken, the folder changed).
  TrashPass untried;
  UndoOutcome outcome;
  std::uint64_t restoredBytes = 0;
  // Why the undo ended before its end other than by a stop request (out of
  // memory, say): it then ended as a stop does.
  std::optional<std::string> cutShort;
  // Why the record could not be read (then nothing was tried), or written
  // again afterwards: errno values, or 0.
  int readError = 0;
  int writeError = 0;
};

// An undo with all its bookkeeping, on the calling thread: the pass is
// `pass`, or, when none is given (an earlier run's), the record read from
// the state folder; its files are put back last first (RestoreRows) through
// `restore`, or, when it is empty, the ListedFileRestoration of the pass's
// own searched folder (wrapped by `wrapRestore` when one is given). The undo
// keeps a journal in the state folder (UndoJournal) that names each file
// before it moves. What was not restored and may still be (untried, or
// failed for a cause that may be mended) is split off and saved as the
// record (which goes when nothing is left), unless the record is by then a
// newer pass's. Whatever goes wrong leaves the untried files in the trash,
// still offered, as a stop does; nothing leaves this function.
UndoRun RunUndo(std::optional<TrashPass> pass, const std::string& stateFolder, RestoreFunction restore,
                const PassHooks& hooks,
                const std::function<RestoreFunction(RestoreFunction)>& wrapRestore = {}) noexcept;

}  // namespace quillfen
