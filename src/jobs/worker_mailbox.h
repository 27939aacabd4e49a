#pragma once

#include <QSocketNotifier>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/removal_pass.h"
#include "platform/wake_signal.h"

namespace quillfen {

// One worker thread at a time, the two flags that end it early, and its way
// back to the thread that made the mailbox (the window's, whose event loop
// must run): calls posted under a lock, each run there in the order posted.
// The post that makes the mailbox non-empty also raises a wake-up, whose
// notifier empties the mailbox on the owning thread. Nothing but the raise
// crosses threads outside the lock: a toolkit's queued call would hand its
// own event over in a way ThreadSanitizer cannot follow.
class WorkerMailbox {
 public:
  // How a worker thread is started: std::thread's own way unless a test
  // hands in one that fails as a system out of threads does.
  using ThreadStart = std::thread (*)(std::function<void()> body);

  // On the thread that is to run the calls posted.
  explicit WorkerMailbox(ThreadStart start = nullptr);
  // Abandons a running worker and waits for it.
  ~WorkerMailbox();

  // The owning thread only, for each of these.
  // Starts the thread the next Launch hands its work to, the last worker
  // waited for first, so that a job learns that it cannot run before it
  // changes anything. Nothing when the thread runs; otherwise why not (the
  // system is out of threads, say), and no thread is reserved.
  std::optional<std::string> Reserve();
  // Runs `work` on the reserved worker, with both flags cleared.
  void Launch(std::function<void()> work);
  // Runs `work` as Launch does, then `done` on the owning thread with what
  // `work` returned, once the worker has ended. `done` is handed the only
  // pointer to it, so that it may choose where it is freed.
  template <typename Work, typename Done>
  void Run(Work work, Done done) {
    Launch([this, work = std::move(work), done = std::move(done)]() mutable {
      auto end = std::make_shared<decltype(work())>(work());
      Post([this, end = std::move(end), done]() mutable {
        Join();
        done(std::move(end));
      });
    });
  }
  // Waits for the worker, if there is one; a reserved one is let go unused.
  void Join();
  // Whether a worker was launched and not yet waited for (a reserved one
  // reads nothing, so it does not count).
  bool Running() const;
  // Asks the worker to end soon, keeping what it did; Abandon also tells it
  // that nothing it did is wanted.
  void Stop();
  void Abandon();

  // Any thread: `call` runs on the owning thread, after those posted before it.
  void Post(std::function<void()> call);
  // Whether the caller runs on the owning thread.
  bool OnOwningThread() const { return std::this_thread::get_id() == owner_; }

  // What the worker reads to know it should end.
  const std::atomic<bool>& stopFlag() const { return stop_; }
  const std::atomic<bool>& abandonFlag() const { return abandon_; }

  // A removal pass's or an undo's progress, for the worker to report: a few
  // reports a second are posted, never more, and always the last one; each
  // runs `show` on the owning thread.
  std::function<void(const RemovalProgress&)> Throttled(std::function<void(const RemovalProgress&)> show);

 private:
  // Runs everything posted so far; on the owning thread, woken by the notifier.
  void Take();

  // The thread that made the mailbox: the only one that launches, joins,
  // stops, and runs what is posted.
  const std::thread::id owner_;
  // Written by the owning thread (cleared by Launch only while no worker
  // runs, set by Stop and Abandon at any time), read by the worker and the
  // threads it starts at any time: atomic.
  std::atomic<bool> stop_{false};
  std::atomic<bool> abandon_{false};
  // What worker_ is: none, started and waiting for its work, or working.
  enum class Worker { None, Reserved, Working };
  const ThreadStart start_;
  // Reserved, launched and joined by the owning thread only; at most one at
  // a time. handoff_ is set exactly while the worker is Reserved: the
  // worker waits on it for its work (an empty one when let go unused).
  Worker state_ = Worker::None;
  std::thread worker_;
  std::shared_ptr<std::promise<std::function<void()>>> handoff_;
  std::mutex lock_;
  std::vector<std::function<void()>> mail_;  // guarded by lock_; any thread posts, the owning thread takes
  WakeSignal wake_;
  QSocketNotifier notifier_;  // on the owning thread, as its event loop watches it
};

// Progress reaches the window a few times a second, never more often. Used
// by one thread.
class ProgressThrottle {
 public:
  bool Due();

 private:
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace quillfen
