#include "platform/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace quillfen {

WakeSignal::WakeSignal() : handle_(FileHandle::Adopt(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))) {
  if (!handle_.ok()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void WakeSignal::Raise() {
  const std::uint64_t one = 1;
  // The counter cannot reach its limit (one raise per empty mailbox), so a
  // write fails only when interrupted.
  while (::write(fd(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WakeSignal::Clear() {
  std::uint64_t count = 0;
  // Non-blocking: a clear with nothing raised (EAGAIN) is no error.
  while (::read(fd(), &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace quillfen
