#pragma once

#include <atomic>
#include <cstdint>

#include "platform/trash_placement.h"

namespace quillfen {

// What deleting one item of a trash pass for good came to.
struct TrashEmptyingOutcome {
  enum class Kind : std::uint8_t {
    kEmptied,    // the item and its info file are gone
    kGone,       // the item was no longer in the trash (restored, or emptied elsewhere): nothing touched
    kNotOurs,    // the name now holds another item (another program's): left alone
    kStopped,    // a folder item was stopped midway: what is left stays in the trash with its info file
    kFailed,     // a step failed (`code`): what is left stays in the trash with its info file
  };
  Kind kind = Kind::kEmptied;
  int code = 0;                // kFailed: the errno value
  std::uint64_t files = 0;     // files deleted (a folder item's files inside, or the file)
  std::uint64_t bytes = 0;     // their bytes, a file counted where its last name went
};

// Deletes for good the item `placement` names in its trash, only while it is
// still the file or folder moved there (its identity and the stamp read just
// after the move, as an undo checks). A folder item is emptied bottom up
// through handles that never follow a link nor enter another mount, then
// removed itself. Its info file is removed only after the item is gone (and a
// folder's line in "directorysizes" dropped), so that a kill midway leaves a
// trash item that any trash client can still list and empty. Between the last
// check and the unlink of a file item at most that one entry can be replaced.
// `stop` is read after each file inside a folder item.
TrashEmptyingOutcome EmptyTrashedItem(const TrashPlacement& placement, const std::atomic<bool>* stop = nullptr);

}  // namespace quillfen

namespace quillfen {

// Whether the item `placement` names is still in its trash as the item moved
// there (its identity and stamp); an error reading it counts as still there.
bool StillTrashed(const TrashPlacement& placement);

}  // namespace quillfen
