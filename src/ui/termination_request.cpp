#include "ui/termination_request.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace quillfen {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The descriptor the handler raises: set before the handlers are installed
// and cleared after they are gone, so the handler reads it without a lock.
std::atomic<int> g_wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// Async-signal-safe: an atomic load and a write(2), errno kept as it was.
void OnSignal(int) {
  const int saved = errno;
  const int fd = g_wakeFd.load();
  const std::uint64_t one = 1;
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
  }
  errno = saved;
}

}  // namespace

TerminationRequest::TerminationRequest(QObject* parent)
    : QObject(parent), notifier_(wake_.fd(), QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this] {
    wake_.Clear();
    emit requested();
  });
  g_wakeFd.store(wake_.fd());
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationRequest::~TerminationRequest() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
  g_wakeFd.store(-1);
}

}  // namespace quillfen
