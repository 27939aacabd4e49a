#include "platform/wake_signal.h"

#include <windows.h>

#include <system_error>

#include "platform/windows/system_error.h"

namespace quillfen {

// Manual reset: the event stays signalled from the first raise until the
// clear, however many raises come between.
WakeSignal::WakeSignal() : handle_(FileHandle::Adopt(CreateEventW(nullptr, TRUE, FALSE, nullptr))) {
  if (!handle_.ok()) throw std::system_error(LastErrno(), std::generic_category(), "CreateEventW");
}

void WakeSignal::Raise() { SetEvent(handle_.native()); }

void WakeSignal::Clear() { ResetEvent(handle_.native()); }

}  // namespace quillfen
