/*
 * Finds the per-user state folder and locks it through its own open descriptor, so the lock lasts
 * as long as the handle.
 */
#include "platform/state_folder.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/home_folder.h"

namespace quillfen {

std::string StateFolder() {
  const std::string base = UserBaseFolder("XDG_STATE_HOME", ".local/state");
  return base.empty() ? base : base + "/quillfen";
}

StateLock::StateLock(const std::string& folder)
    : file_(FileHandle::Adopt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {
  if (!file_.ok()) return;
  int locked;
  // A signal can interrupt the wait, which then starts again.
  while ((locked = ::flock(file_.fd(), LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) file_ = FileHandle();
}

}  // namespace quillfen
