#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/search_run.h"
#include "core/selected_removal.h"
#include "core/trash_pass_record.h"

namespace quillfen {

struct UndoRun;

// What a removal pass or an undo did, or which earlier pass is on offer.
struct PassSummary {
  // Offered: a trash pass of an earlier run, whose undo is on offer.
  // Emptied: the last trash pass's items deleted for good in the trash.
  enum class Kind { None, Deleted, Trashed, Restored, Offered, Emptied };
  Kind kind = Kind::None;
  // Files deleted for good, moved to the trash or put back: each file row
  // one, a folder row the files inside it.
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::size_t notRestored = 0;  // an undo's files that stayed in the trash
  bool stopped = false;
  // Folders that went (or came back) whole: the folder rows and the folders inside them.
  std::uint64_t folders = 0;
  // Rows known to be unremovable that a pass left in place.
  std::size_t skipped = 0;
  // Guarded rows it left, apart from those.
  std::size_t guarded = 0;
  // An emptying's items no longer the pass's own in the trash, left alone;
  // and those a failure left there.
  std::size_t leftAlone = 0;
  std::size_t leftInTrash = 0;
  // A permanent pass's measured growth of free space (SelectedRemoval).
  std::optional<std::int64_t> freeSpaceGain = std::nullopt;
};

PassSummary SummaryOf(const SelectedRemoval& removal, bool recycle);
PassSummary SummaryOf(const UndoRun& undo);
// The offer of an earlier run's trash pass, from its record's counts.
PassSummary SummaryOf(const SavedPassSummary& saved);

}  // namespace quillfen
