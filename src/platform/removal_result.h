#pragma once

#include <memory>
#include <string>

#include "platform/trash_placement.h"

namespace quillfen {

// What removing one file came to. `code` is 0 on success, otherwise an errno
// value; some carry a meaning of their own here:
//   ESTALE  the entry is no longer the file the search listed (or the searched
//           folder is no longer the one searched): it was left alone;
//   EXDEV   the file's file system has no trash we can use: the file was kept;
//   EUSERS  the trash of a top directory is not ours alone (another
//           user's, a link, or open to others): the file was kept;
//   EKEYREJECTED  the home trash is not ours alone and cannot be made so
//           (another user's, a link, or open to others where its mode cannot
//           be changed): the file was kept.
// Putting a file back from the trash reports the same way, with:
//   EEXIST  its place is taken;
//   ESTALE  the folder it came from is gone or changed, or a link is on the way;
//   ENOENT  it is no longer in the trash (restored or emptied elsewhere).
struct RemovalResult {
  int code = 0;
  std::string error;  // on failure: the file and the reason, for the user
  // On success in the trash: where the file went, which an undo needs. Null
  // for a permanent removal.
  std::shared_ptr<const TrashPlacement> trashed = nullptr;
};

}  // namespace quillfen
