#pragma once

#include <sys/stat.h>

#include "platform/file_identity.h"

namespace quillfen {

// Whether `st` describes the file the search listed as `identity`: the same
// device and inode, and not a folder, which a search never lists whatever its
// inode number. The remover and the trash both hold an entry to this before
// they let it go.
inline bool IsListedFile(const struct stat& st, FileIdentity identity) {
  return st.st_dev == identity.device && st.st_ino == identity.inode && !S_ISDIR(st.st_mode);
}

}  // namespace quillfen
