/*
 * Calls write(2) in a loop, dropping the accepted bytes from the view until none remain.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace quillfen {

bool WriteAll(int fd, std::string_view bytes, WriteCall write) {
  if (write == nullptr) write = ::write;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of zero sets no errno, so callers would see a stale one.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace quillfen
