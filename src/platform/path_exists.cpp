/*
 * Looks a path up without following a final link, so a dangling link still counts as present.
 */
#include "platform/path_exists.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quillfen {

bool PathExists(const std::string& path) {
  struct stat st{};
  return ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace quillfen
