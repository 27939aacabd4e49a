#include "cli/stop_signals.h"

#include <array>

#include "core/debug_check.h"

namespace quillfen {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// The request the handler sets: a signal handler can reach nothing else.
// Set by the one living StopSignals before its handlers go in, cleared
// after they are out.
std::atomic<StopRequest*> liveRequest{nullptr};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<StopRequest*>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

void OnStopSignal(int signal) {
  StopRequest* request = liveRequest.load();
  if (request == nullptr) return;
  int none = 0;
  request->signal.compare_exchange_strong(none, signal);
  request->stop.store(true);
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
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted, so that no read of a folder fails for it; a wait that must
  // notice it (the question on the terminal) polls, which is never
  // restarted.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &previous_[i], nullptr);
  liveRequest.store(nullptr);
}

}  // namespace quillfen
