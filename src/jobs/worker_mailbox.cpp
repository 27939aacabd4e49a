/*
 * Runs one background job at a time and brings its calls back to the thread that made the mailbox.
 * Reserve starts a thread that blocks on a future, Launch fulfils the matching promise with the
 * work, and Join waits for the thread to end. Posted calls gather in a locked vector until the
 * notifier has Take run them on the owning thread.
 */
#include "jobs/worker_mailbox.h"

#include <utility>

#include "core/debug_check.h"
#include "core/failure_reason.h"

namespace quillfen {

WorkerMailbox::WorkerMailbox(ThreadStart start)
    : owner_(std::this_thread::get_id()), start_(start), notifier_(wake_.fd(), QSocketNotifier::Read) {
  QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] {
    wake_.Clear();  // first: a post after Take's swap raises it again
    Take();
  });
}

WorkerMailbox::~WorkerMailbox() {
  // The flags go up before the wait, so a worker that reads them can end early.
  Abandon();
  Join();
}

std::optional<std::string> WorkerMailbox::Reserve() {
  QUILLFEN_ASSERT(OnOwningThread());
  Join();
  try {
    auto handoff = std::make_shared<std::promise<std::function<void()>>>();
    // std::function needs a copyable target and a future can only be moved, so the body holds it
    // through a shared_ptr.
    auto work = std::make_shared<std::future<std::function<void()>>>(handoff->get_future());
    std::function<void()> body = [work] {
      const std::function<void()> job = work->get();
      if (job) job();
    };
    worker_ = start_ != nullptr ? start_(std::move(body)) : std::thread(std::move(body));
    handoff_ = std::move(handoff);
  } catch (...) {
    return FailureReason(std::current_exception());
  }
  // Reached only once the thread has started; after a failure the state stays None, as Join left
  // it.
  state_ = Worker::Reserved;
  return std::nullopt;
}

void WorkerMailbox::Launch(std::function<void()> work) {
  QUILLFEN_ASSERT(OnOwningThread() && state_ == Worker::Reserved);
  stop_ = false;
  abandon_ = false;
  // The worker reads the flags only once it has its work: the handoff orders them first.
  handoff_->set_value(std::move(work));
  handoff_.reset();
  state_ = Worker::Working;
}

void WorkerMailbox::Join() {
  QUILLFEN_ASSERT(OnOwningThread());
  if (state_ == Worker::Reserved) {
    // An empty function releases the waiting thread, which skips it and ends; without it the join
    // below would block forever.
    handoff_->set_value({});
    handoff_.reset();
  }
  if (worker_.joinable()) worker_.join();
  state_ = Worker::None;
}

bool WorkerMailbox::Running() const {
  QUILLFEN_ASSERT(OnOwningThread());
  return state_ == Worker::Working;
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
    // Swapped out under the lock but run after it, so that a call may itself post without
    // deadlocking.
    calls.swap(mail_);
  }
  for (auto& call : calls) call();
}

std::function<void(const RemovalProgress&)> WorkerMailbox::Throttled(
    std::function<void(const RemovalProgress&)> show) {
  auto shared = std::make_shared<const std::function<void(const RemovalProgress&)>>(std::move(show));
  // The throttle is the worker's alone: only it calls what this returns.
  return [this, shared, throttle = std::make_shared<ProgressThrottle>()](const RemovalProgress& done) {
    // The last report passes even when it is not due: with a total of 500, report 499 may be
    // dropped but 500 is posted.
    if (!throttle->Due() && done.done != done.total) return;
    Post([shared, done] { (*shared)(done); });
  };
}

bool ProgressThrottle::Due() {
  const auto now = std::chrono::steady_clock::now();
  // last_ moves only when a report is let through: after one at 0 ms, calls at 60 and 99 ms are
  // refused and one at 100 ms passes.
  if (now - last_ < std::chrono::milliseconds(100)) return false;
  last_ = now;
  return true;
}

}  // namespace quillfen
