#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"

struct open_how;

namespace quillfen {

// Folders below one start folder, each reached from its parent's handle
// without following a symbolic link and without leaving the start folder.
// The handles along the last folder asked for are kept, so that consecutive
// files in the same or nearby folders open nothing again.
class FolderChain {
 public:
  // How a path below the start is resolved to a folder.
  enum class Resolution {
    kOpenat2WhereAvailable,  // openat2 with RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH where the kernel has it
    kNameByName,             // O_NOFOLLOW | O_DIRECTORY, one name at a time
  };

  // The openat2 system call the chain makes (a raw syscall: the C library
  // has no wrapper). A chain whose call fails with ENOSYS, EPERM (a sandbox
  // that refuses calls it does not know) or E2BIG falls back to name by name
  // for good; ENOSYS turns openat2 off for the whole process. Tests pass a
  // refusing call.
  using Openat2Call = long (*)(int dirFd, const char* path, open_how* how, std::size_t size);

  // `openat2`: the call to make, the system's when null.
  explicit FolderChain(FileHandle start, Resolution resolution = Resolution::kOpenat2WhereAvailable,
                       Openat2Call openat2 = nullptr);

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
  // One opened piece of the way: a folder and how much of the path it reaches.
  struct Step {
    std::size_t end;  // the step reaches held_[0, end)
    FileHandle dir;
  };

  int OpenBelow(int base, const std::string& names);

  FileHandle start_;
  Openat2Call openat2Call_;
  bool openat2_;
  std::string held_;  // the folder the last step reaches, relative to the start
  std::vector<Step> steps_;
};

}  // namespace quillfen
