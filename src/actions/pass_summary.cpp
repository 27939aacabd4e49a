/*
 * Reduces a removal, an undo or a saved record to one PassSummary, the form the texts are made
 * from. Fields that a source does not set keep their zero or empty defaults.
 */
#include "actions/pass_summary.h"

#include "actions/removal_run.h"

namespace quillfen {

PassSummary SummaryOf(const SelectedRemoval& removal, bool recycle) {
  return {
      .kind = recycle ? PassSummary::Kind::Trashed : PassSummary::Kind::Deleted,
      .files = removal.removedCount.files,
      .bytes = removal.removedCount.bytes,
      .stopped = removal.outcome.stopped,
      .folders = removal.removedCount.folders,
      .skipped = removal.outcome.skipped,
      .guarded = removal.outcome.guarded,
      .freeSpaceGain = removal.freeSpaceGain,
  };
}

PassSummary SummaryOf(const UndoRun& undo) {
  // Counted as the pass that trashed them counted them.
  RowCount back;
  // The restored list holds indexes into undo.rows, so the rows must keep their positions until
  // this has run.
  for (const std::size_t i : undo.outcome.restored) {
    const TrashedRow& row = undo.rows[i];
    back += CountOf(row.Folder() ? &row.contents : nullptr, row.facts.bytes);
  }
  // The bytes are the run's own total; only files and folders come from the count above.
  return {
      .kind = PassSummary::Kind::Restored,
      .files = back.files,
      .bytes = undo.restoredBytes,
      .notRestored = undo.outcome.failed,
      .stopped = undo.outcome.stopped,
      .folders = back.folders,
  };
}

PassSummary SummaryOf(const SavedPassSummary& saved) {
  return {.kind = PassSummary::Kind::Offered, .files = saved.files, .bytes = saved.bytes, .folders = saved.folders};
}

}  // namespace quillfen
