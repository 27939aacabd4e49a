#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quillfen::testing {

// Runs `body` in a child process, handing it a gate to call at the point the
// test chose to kill it there; the child is then killed with SIGKILL, as a
// user's kill or a power cut would end it. False when the child never got
// there (it ended first, or could not start).
inline bool KillAtGate(const std::function<void(const std::function<void()>& gate)>& body) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(ready[0]);
    body([&] {
      if (::write(ready[1], "x", 1) != 1) ::_exit(3);
      for (;;) ::pause();
    });
    ::_exit(4);
  }
  ::close(ready[1]);
  char byte = 0;
  const bool there = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return there && WIFSIGNALED(status);
}

}  // namespace quillfen::testing
