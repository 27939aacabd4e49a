#include "jobs/worker_mailbox.h"

#include <utility>

#include "core/debug_check.h"

namespace quillfen {

WorkerMailbox::WorkerMailbox()
    : owner_(std::this_thread::get_id()), notifier_(wake_.fd(), QSocketNotifier::Read) {
  QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] {
    wake_.Clear();  // first: a post after Take's swap raises it again
    Take();
  });
}

WorkerMailbox::~WorkerMailbox() {
  Abandon();
  Join();
}

void WorkerMailbox::Launch(std::function<void()> work) {
  QUILLFEN_ASSERT(OnOwningThread());
  Join();
  stop_ = false;
  abandon_ = false;
  worker_ = std::thread(std::move(work));
}

void WorkerMailbox::Join() {
  QUILLFEN_ASSERT(OnOwningThread());
  if (worker_.joinable()) worker_.join();
}

bool WorkerMailbox::Running() const {
  QUILLFEN_ASSERT(OnOwningThread());
  return worker_.joinable();
}

void WorkerMailbox::Stop() {
  QUILLFEN_ASSERT(OnOwningThread());
  stop_ = true;
}

void WorkerMailbox::Abandon() {
  QUILLFEN_ASSERT(OnOwningThread());
  abandon_ = true;
  stop_ = true;
}

void WorkerMailbox::Post(std::function<void()> call) {
  bool wake = false;
  {
    std::lock_guard lock(lock_);
    wake = mail_.empty();
    mail_.push_back(std::move(call));
  }
  // One wake-up per empty mailbox: Take takes everything posted until it runs.
  if (wake) wake_.Raise();
}

void WorkerMailbox::Take() {
  QUILLFEN_ASSERT(OnOwningThread());
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(lock_);
    calls.swap(mail_);
  }
  for (auto& call : calls) call();
}

std::function<void(const RemovalProgress&)> WorkerMailbox::Throttled(
    std::function<void(const RemovalProgress&)> show) {
  auto shared = std::make_shared<const std::function<void(const RemovalProgress&)>>(std::move(show));
  // The throttle is the worker's alone: only it calls what this returns.
  return [this, shared, throttle = std::make_shared<ProgressThrottle>()](const RemovalProgress& done) {
    if (!throttle->Due() && done.done != done.total) return;
    Post([shared, done] { (*shared)(done); });
  };
}

bool ProgressThrottle::Due() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(100)) return false;
  last_ = now;
  return true;
}

}  // namespace quillfen
