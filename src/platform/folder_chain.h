#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"
#include "platform/file_identity.h"

struct open_how;

namespace quillfen {

// Folders below one start folder, each reached from its parent's handle
// without following a symbolic link and without leaving the start folder.
// The handles along the last folder asked for are kept, so that consecutive
// files in the same or nearby folders open nothing again.
//
// No folder is entered across a mount that was not there when the chain was
// made (statx's mount ID, so a bind mount of the same file system counts):
// a mount made while a pass runs is never entered. And the folders held can
// be checked, cheaply, to be still reached by their names (StillReached):
// a folder moved out after it was opened is not worked on at its new place.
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
  // (ELOOP, ENOTDIR, EXDEV or EINVAL); paths of any length work. A mount
  // made since the chain was made, met on the way, is EXDEV, and
  // `mountPoint` (below) names it.
  Opened Open(std::string_view relative);

  // Where the last Open met a mount it may not enter: the mount point
  // relative to the start; empty when it met none.
  const std::string& mountPoint() const { return mountPoint_; }

  // Whether every folder held, up to the last one opened, is still reached
  // from the start folder by the names it was opened by, following no link
  // and entering no mount: one fstatat per folder on the way (beyond the
  // first kNamedLevels, one resolve per piece of the path). A folder on the
  // way renamed, moved out or covered by a mount is not reached.
  bool StillReached() const;

  // The first levels below the start, each held with a handle of its own.
  static constexpr std::size_t kNamedLevels = 64;

  NativeHandle start() const { return start_.native(); }

 private:
  // One opened piece of the way: a folder, how much of the path it reaches,
  // and what it is.
  struct Step {
    std::size_t begin;  // the step's names are held_[begin, end)
    std::size_t end;    // the step reaches held_[0, end)
    FileHandle dir;
    FileIdentity identity;
    std::optional<std::uint64_t> mount;  // its mount's ID
  };

  int OpenBelow(int base, const std::string& names, std::string& mountPoint);
  int OpenEachName(int base, const std::string& names, std::string& mountPoint) const;
  // Whether `child`, reached from `parent`, is on the same mount, or on one
  // that was there when the chain was made.
  bool MayEnter(int parent, int child) const;

  FileHandle start_;
  Openat2Call openat2Call_;
  bool openat2_;
  std::string held_;  // the folder the last step reaches, relative to the start
  std::vector<Step> steps_;
  std::vector<std::uint64_t> mountsAtStart_;  // sorted: the mounts there when the chain was made
  std::string mountPoint_;
};

// The folder `names` (joined by '/', none empty, "." or "..") below the open
// folder `base`, opened without following a link and without leaving
// base's mount (statx's mount ID); an empty handle with errno set (EXDEV for
// a mount) when it cannot be. For a check that must not lean on handles
// already held.
FileHandle OpenFolderOnSameMount(int base, const std::string& names);

}  // namespace quillfen
