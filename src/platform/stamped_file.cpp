/*
 * Turns one statx reply into an entry's identity, folder flag and stamp. The stamp holds the birth
 * time where the file system gives one, else the change time, and records which of the two it is.
 */
#include "platform/stamped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace quillfen {

int ReadStampedFile(NativeHandle folder, const char* name, StampedFile& file, StatxCall call) {
  if (call == nullptr) call = ::statx;
  constexpr unsigned int kNeeded = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_CTIME;
  struct statx sx;
  if (call(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kNeeded | STATX_BTIME, &sx) != 0) return errno;
  // The call can succeed with fields left unfilled; the mask tells which are real.
  if ((sx.stx_mask & kNeeded) != kNeeded) return ENODATA;
  file.identity = {.device = makedev(sx.stx_dev_major, sx.stx_dev_minor), .inode = sx.stx_ino};
  file.folder = S_ISDIR(sx.stx_mode);
  const bool born = (sx.stx_mask & STATX_BTIME) != 0;
  const struct statx_timestamp& time = born ? sx.stx_btime : sx.stx_ctime;
  file.stamp = {.time = born ? FileStamp::Time::kBirth : FileStamp::Time::kChange,
                .seconds = time.tv_sec,
                .nanoseconds = time.tv_nsec,
                .size = sx.stx_size};
  return 0;
}

}  // namespace quillfen
