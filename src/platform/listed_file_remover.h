#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_identity.h"
#include "platform/folder_chain.h"
#include "platform/removal_result.h"

namespace quillfen {

class UserTrash;

// Removes files that a search listed under one start folder, reaching each
// through handles opened without following links, and only if it is still
// the very file that was listed. One remover serves one pass, on one thread:
// consecutive files share the handles of their folders and the trash's.
class ListedFileRemover {
 public:
  // startFolder: the folder text the search used, ending with '/';
  // startIdentity: device and inode of that folder as the search saw it;
  // statx: the call that stamps a file just moved to the trash (see
  // ReadStampedFile), the system's when null.
  ListedFileRemover(std::string startFolder, FileIdentity startIdentity, StatxCall statx = nullptr);
  ~ListedFileRemover();
  ListedFileRemover(ListedFileRemover&&) noexcept;
  ListedFileRemover& operator=(ListedFileRemover&&) noexcept;

  // path: the listed full path (begins with startFolder); identity: the file's
  // device and inode from the search. Deletes it outright, or moves it into
  // the trash of its own file system when `recycle` is set (a file no trash
  // can take is kept); a file moved to the trash comes with its placement,
  // stamped as the item stands just after the move. A
  // symbolic link is removed itself. Anything but the listed file at that
  // place (a link or a non-folder on the way, another file, a folder) is left
  // alone and reported (code ESTALE), even when it is swapped in at the last
  // moment. A file this remover already removed under another path (a folder
  // mounted twice lists it twice) counts as removed once its entry is gone;
  // under the same path (a file two masks listed twice) it is not found.
  RemovalResult Remove(std::string_view path, FileIdentity identity, bool recycle);

  // A seam for tests: `hook` runs after the listed file was found at its
  // place and just before the step that removes it (the move aside before
  // the unlink, or the move into the trash).
  void SetBeforeLastStep(std::function<void()> hook);

 private:
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept {
      return std::hash<ino_t>()(id.inode) * 31 + std::hash<dev_t>()(id.device);
    }
  };

  const std::string& StartRealPath();
  // Deletes the entry `name` of `parent` if it is the file `identity`: 0 or an errno value.
  int Delete(int parent, const std::string& name, FileIdentity identity);

  std::string startFolder_;
  FileIdentity startIdentity_;
  StatxCall statx_;
  std::optional<FolderChain> folders_;
  std::optional<std::string> startRealPath_;
  std::unique_ptr<UserTrash> trash_;
  std::function<void()> beforeLastStep_;
  // The files this remover removed, each with a hash of the path it was
  // removed under. (A hash that clashes makes a second path look like the
  // first: its row is then reported not found, never wrongly done.)
  std::unordered_map<FileIdentity, std::size_t, IdentityHash> removed_;
};

}  // namespace quillfen
