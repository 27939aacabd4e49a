#include "platform/file_identity.h"

#include <sys/stat.h>

namespace quillfen {

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace quillfen
