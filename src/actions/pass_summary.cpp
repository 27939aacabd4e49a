#include "actions/pass_summary.h"

#include "actions/removal_run.h"

namespace quillfen {

PassSummary SummaryOf(const SelectedRemoval& removal, bool recycle) {
  return {
      .kind = recycle ? PassSummary::Kind::Trashed : PassSummary::Kind::Deleted,
      .files = removal.removedFiles,
      .bytes = removal.removedBytes,
      .stopped = removal.outcome.stopped,
      .folders = removal.removedFolders,
  };
}

PassSummary SummaryOf(const UndoRun& undo) {
  const TrashedCounts back = CountTrashed(undo.rows, &undo.outcome.restored);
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
