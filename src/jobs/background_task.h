#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "jobs/worker_mailbox.h"

namespace quillfen {

// One piece of work on a worker of its own while the owner's thread (the
// window's) goes on: the text of a copy or an export of many rows. The work
// only reads what its owner keeps unchanged while it runs; the owner stops it
// (Stop, which waits for it) before it changes any of that. Progress and the
// end come back as calls on the owner's thread, through a WorkerMailbox. One
// task at a time.
class BackgroundTask {
 public:
  // Where the work tells how far it has got: posted to the owner's thread.
  using Progress = std::function<void(std::size_t done)>;
  using Work = std::function<void(const std::atomic<bool>& stop, const Progress& progress)>;

  // On the owner's thread, whose event loop must run. `start` starts the
  // worker (a test hands in one that fails).
  explicit BackgroundTask(WorkerMailbox::ThreadStart start = nullptr);
  // Stops a running task and waits for it.
  ~BackgroundTask();

  // Runs `work` on a worker. `progress` (if any) is called on the owner's
  // thread for each report the work makes, then `done` once the worker has
  // ended and been joined. Returns why nothing runs: a task runs already,
  // or no worker can be started.
  std::optional<std::string> Start(Work work, std::function<void(std::size_t done)> progress,
                                   std::function<void()> done);
  // Asks the running work to stop and waits for its worker; nothing of it is
  // told afterwards (neither progress nor done). Does nothing when idle.
  void Stop();
  // Whether a task was started and its end is neither told nor stopped.
  bool Running() const { return mailbox_.Running(); }

 private:
  // The worker, its stop flag (cleared at each start, once the last worker
  // was joined) and the way back; its owning thread is the owner's.
  WorkerMailbox mailbox_;
  // The owner's thread only (asserted): each task's posts carry its number,
  // and those of a task stopped or ended are dropped.
  std::uint64_t generation_ = 0;
};

}  // namespace quillfen
