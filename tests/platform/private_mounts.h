#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>

namespace quillfen::testing {

// Moves the test process, once, into a mount namespace of its own whose
// mounts do not reach the machine's. Returns 0, or the errno value where
// that is not allowed (then tests that mount skip).
inline int EnterPrivateMounts() {
  static const int unshared =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
  return unshared;
}

}  // namespace quillfen::testing
