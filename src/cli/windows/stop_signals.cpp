#include "cli/stop_signals.h"

#include <windows.h>

#include "core/debug_check.h"

namespace quillfen {
namespace {

// The request the handler sets. Set by the one living StopSignals before
// its handler goes in, cleared after it is out.
std::atomic<StopRequest*> liveRequest{nullptr};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<StopRequest*>::is_always_lock_free,
              "the console's handler thread only touches lock-free atomics");

// Runs on a thread the console starts. The first Ctrl+C or Ctrl+Break sets
// the request; a second one is left to the system, which ends the program
// at once, as the second signal does elsewhere. A closed console, a logoff
// or a shutdown ends the program whatever a handler says, so it too is left
// to the system.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  StopRequest* request = liveRequest.load();
  if (request == nullptr || request->stop.load()) return FALSE;
  int none = 0;
  request->signal.compare_exchange_strong(none, SIGINT);
  request->stop.store(true);
  return TRUE;
}

}  // namespace

int StoppedStatus(const StopRequest& request) {
  const int signal = request.signal.load();
  return 128 + (signal != 0 ? signal : SIGINT);
}

StopSignals::StopSignals() {
  StopRequest* none = nullptr;
  const bool first = liveRequest.compare_exchange_strong(none, &request_);
  QUILLFEN_ASSERT(first);
  (void)first;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  liveRequest.store(nullptr);
}

}  // namespace quillfen
