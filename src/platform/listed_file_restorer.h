#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/removal_result.h"
#include "platform/trash_placement.h"

namespace quillfen {

struct RestorerSeams;

// Puts files that a ListedFileRemover moved to the trash back where they were,
// reaching each one's folder from the start folder of the search that listed
// them through handles opened without following links. One restorer serves
// one undo, on one thread.
class ListedFileRestorer {
 public:
  // As for the remover: the start folder text (ending with '/') and its
  // device and inode as the search saw it. A test hands in its seams
  // (platform/restorer_seams.h), which name system calls core need not see.
  ListedFileRestorer(std::string startFolder, FileIdentity startIdentity);
  ListedFileRestorer(std::string startFolder, FileIdentity startIdentity, RestorerSeams seams);
  ~ListedFileRestorer();
  ListedFileRestorer(ListedFileRestorer&&) noexcept;
  ListedFileRestorer& operator=(ListedFileRestorer&&) noexcept;

  // Moves the file of `placement` from the trash back to `listedPath`, the
  // path it was listed under, and then removes its info file; never over an
  // existing name, only into the very folder it left, and only if the item in
  // the trash is still that file: its device and inode, and its stamp (a
  // placement without one never comes back). On failure the file stays in
  // the trash and the result says why: kPlaceTaken, kOriginalFolderChanged
  // or kNoLongerInTrash (also for an item that is not that file), or the
  // system's errno value. A folder moved whole (its
  // placement says so, and `listedPath` ends in '/') comes back whole, with
  // the same checks.
  RemovalResult Restore(std::string_view listedPath, const TrashPlacement& placement);

 private:
  std::string startFolder_;
  FileIdentity startIdentity_;
  std::unique_ptr<const RestorerSeams> seams_;  // never null but when moved from
  // The system's own part: the folder handles kept from item to item.
  struct Held;
  std::unique_ptr<Held> held_;  // never null but when moved from
};

}  // namespace quillfen
