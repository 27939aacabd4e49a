#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "actions/pass_summary.h"
#include "actions/removal_run.h"
#include "core/removal_pass.h"
#include "core/undo_pass.h"

namespace quillfen {

// What deleting the last trash pass's items from the trash did, made on the
// thread that ran it.
struct EmptyingRun {
  // Nothing was there to empty: no record, or an empty one.
  bool nothing = false;
  std::size_t files = 0;    // files deleted: file items, and the files inside folder items
  std::size_t folders = 0;  // folder items deleted whole
  std::uint64_t bytes = 0;
  // Items no longer the pass's own in the trash (emptied or restored
  // elsewhere, or another program's item under their name): left alone.
  std::size_t leftAlone = 0;
  std::size_t failed = 0;  // items left in the trash after a failure
  std::optional<RemovalFailure> firstFailure;
  bool stopped = false;
  // The items still in the trash and still offered for an undo: those that
  // failed, and those a stop left untried. Without rows the record is gone.
  TrashPass left;
  // Why the record could not be read (nothing was tried), or written again.
  int readError = 0;
  int writeError = 0;
};

// What the summary line says of it.
PassSummary SummaryOf(const EmptyingRun& run);

// Deletes for good, in the trash, exactly the items of `pass`, or, when none
// is given, of the last trash pass's record in `stateFolder`: each only while
// it is still the item moved there (EmptyTrashedItem). What is left of the
// pass to undo is saved as the record (none: the record goes), unless the
// record is by then a newer pass's. `hooks.stop` ends it after the current
// file. A kill midway leaves a record naming items already gone; the next
// start tidies it (TidyEmptiedRecord). Nothing leaves this function.
EmptyingRun RunEmptying(std::optional<TrashPass> pass, const std::string& stateFolder,
                        const PassHooks& hooks) noexcept;

// At a start: when an emptying was cut short, the record's items no longer
// in the trash as the pass's own are dropped from it. 0 or an errno value.
int TidyEmptiedRecord(const std::string& stateFolder) noexcept;

}  // namespace quillfen
