#pragma once

#include <sys/types.h>

#include <optional>

namespace quillfen {

// Which file a name or a handle stands for: the same device and inode is the
// same file, whatever its path.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the open file `fd`, if it can be read.
std::optional<FileIdentity> IdentityOf(int fd);

}  // namespace quillfen
