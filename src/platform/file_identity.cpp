/*
 * Identifies an open file by fstat on its handle, so renaming it changes nothing.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace quillfen {

std::optional<FileIdentity> IdentityOf(NativeHandle handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return std::nullopt;
  return FileIdentity{.device = st.st_dev, .inode = st.st_ino};
}

}  // namespace quillfen
