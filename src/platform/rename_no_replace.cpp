/*
 * Moves an entry without replacing another, in one kernel step where possible, else by a look and
 * a rename.
 */
#include "platform/rename_no_replace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace quillfen {

int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to, Renameat2Call renameat2) {
  if (renameat2 == nullptr) renameat2 = ::renameat2;
  if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
  // Every other error is final, EEXIST included; only a missing feature leads to the fallback.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat st;
  if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

}  // namespace quillfen
