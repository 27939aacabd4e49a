#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_reader.h"

namespace quillfen {

// Folders below one start folder, each reached from its parent's handle
// without following a symbolic link and without leaving the start folder.
// The handles along the last folder asked for are kept, so that consecutive
// files in the same or nearby folders open nothing again.
class FolderChain {
 public:
  enum class Walk {
    kAuto,           // openat2 with RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH where the kernel has it
    kComponentWise,  // O_NOFOLLOW | O_DIRECTORY, one name at a time
  };

  explicit FolderChain(FileHandle start, Walk walk = Walk::kAuto);

  struct Opened {
    int fd = -1;    // the folder's handle, owned by the chain, valid until the next Open
    int error = 0;  // errno when fd is -1
  };

  // The folder `relative` (names joined by '/', empty for the start folder).
  // A link, a non-folder or a "." or ".." anywhere on the way is an error
  // (ELOOP, ENOTDIR, EXDEV or EINVAL); paths of any length work.
  Opened Open(std::string_view relative);

  int start() const { return start_.fd(); }

 private:
  struct Link {
    std::size_t end;  // the link reaches held_[0, end)
    FileHandle dir;
  };

  int OpenBelow(int base, const std::string& names);

  FileHandle start_;
  bool openat2_;
  std::string held_;  // the folder the last link reaches, relative to the start
  std::vector<Link> links_;
};

}  // namespace quillfen
