#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dir_reader.h"
#include "platform/folder_chain.h"
#include "platform/removal_result.h"

namespace quillfen {

class TrashCans;

// Removes files that a search listed under one start folder, reaching each
// through handles opened without following links, and only if it is still
// the very file that was listed. One remover serves one pass, on one thread:
// consecutive files share the handles of their folders and the trash's.
class ListedFileRemover {
 public:
  // startFolder: the folder text the search used, ending with '/';
  // startIdentity: device and inode of that folder as the search saw it.
  ListedFileRemover(std::string startFolder, FileIdentity startIdentity);
  ~ListedFileRemover();
  ListedFileRemover(ListedFileRemover&&) noexcept;
  ListedFileRemover& operator=(ListedFileRemover&&) noexcept;

  // path: the listed full path (begins with startFolder); identity: the file's
  // device and inode from the search. Deletes it outright, or moves it into
  // the trash of its own file system when `recycle` is set (a file no trash
  // can take is kept). A symbolic link is removed itself. Anything but the
  // listed file at that place (a link or a non-folder on the way, another
  // file, a folder) is left alone and reported (code ESTALE).
  RemovalResult Remove(std::string_view path, FileIdentity identity, bool recycle);

 private:
  int OpenStart();
  const std::string& StartRealPath();

  std::string startFolder_;
  FileIdentity startIdentity_;
  std::optional<FolderChain> folders_;
  std::optional<std::string> startRealPath_;
  std::unique_ptr<TrashCans> trash_;
};

}  // namespace quillfen
