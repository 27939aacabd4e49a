#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quillfen::testing {

// The user a test becomes to lose root's power to ignore permissions.
inline constexpr uid_t kUnprivilegedId = 65534;

// Runs `body` without root's power to ignore permissions: in a child process
// as the unprivileged user when running as root, otherwise in place.
// Returns the body's result, or a negative number if the child failed
// (90: could not drop privileges, 91: an exception escaped).
inline int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int rc = 90;
    if (::setgroups(0, nullptr) == 0 && ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0 &&
        ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0) {
      try {
        rc = body();
      } catch (...) {
        rc = 91;
      }
    }
    ::_exit(rc);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status);
}

}  // namespace quillfen::testing
