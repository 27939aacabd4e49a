#pragma once

#include "platform/file_handle.h"

namespace quillfen {

// A wake-up one thread raises and another waits for in its event loop (an
// eventfd; on Windows a manual-reset event): readable, or signalled, from the
// first Raise() until Clear(). Raising and
// clearing go through the kernel, so a thread sanitizer sees the raise
// happen before the clear, as it cannot see inside a toolkit's own queued
// calls.
class WakeSignal {
 public:
  // Throws std::system_error when no descriptor can be had.
  WakeSignal();

#ifndef _WIN32
  // The descriptor to watch for reading.
  int fd() const { return handle_.fd(); }
#endif
  // The handle to wait for.
  NativeHandle native() const { return handle_.native(); }
  // Any thread.
  void Raise();
  // The waiting thread, before it takes what the raise announced: a raise
  // after the clear wakes it again.
  void Clear();

 private:
  FileHandle handle_;
};

}  // namespace quillfen
