/*
 * Writes a whole buffer through a call that may take only part of it, going on from where each
 * call stopped.
 */
#include "platform/write_all.h"

#include <windows.h>

#include <cerrno>

#include "platform/windows/system_error.h"

namespace quillfen {
namespace {

long long WriteFileOnce(NativeHandle handle, const void* bytes, std::size_t count) {
  // WriteFile takes at most 4 GiB less one at a time.
  const DWORD most = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(count);
  DWORD written = 0;
  if (!WriteFile(handle, bytes, most, &written, nullptr)) {
    errno = LastErrno();
    return -1;
  }
  // May be less than `count`, as for a buffer of 3 GiB; WriteAll sends the rest in further calls.
  return written;
}

}  // namespace

bool WriteAll(NativeHandle handle, std::string_view bytes, WriteCall write) {
  if (write == nullptr) write = WriteFileOnce;
  while (!bytes.empty()) {
    const long long n = write(handle, bytes.data(), bytes.size());
    // errno is read only after a negative result.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace quillfen
