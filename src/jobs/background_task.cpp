/*
 * Runs one task on the mailbox's worker and posts its reports and its end back to the owner's
 * thread, where a generation number decides whether a post still counts.
 */
#include "jobs/background_task.h"

#include <utility>

#include "core/debug_check.h"

namespace quillfen {

BackgroundTask::BackgroundTask(WorkerMailbox::ThreadStart start) : mailbox_(start) {}

BackgroundTask::~BackgroundTask() { Stop(); }

std::optional<std::string> BackgroundTask::Start(Work work, std::function<void(std::size_t done)> progress,
                                                 std::function<void()> done) {
  QUILLFEN_ASSERT(mailbox_.OnOwningThread());
  if (mailbox_.Running()) return std::string("another task runs");
  if (auto why = mailbox_.Reserve()) return why;
  const std::uint64_t generation = ++generation_;
  Progress report = [this, generation, progress = std::move(progress)](std::size_t count) {
    if (!progress) return;
    mailbox_.Post([this, generation, progress, count] {
      if (generation == generation_) progress(count);
    });
  };
  mailbox_.Launch([this, generation, work = std::move(work), report = std::move(report), done = std::move(done)] {
    work(mailbox_.stopFlag(), report);
    mailbox_.Post([this, generation, done] {
      if (generation != generation_) return;  // stopped meanwhile
      // Joined first, so that done() is called with the worker gone.
      mailbox_.Join();
      ++generation_;
      done();
    });
  });
  return std::nullopt;
}

void BackgroundTask::Stop() {
  QUILLFEN_ASSERT(mailbox_.OnOwningThread());
  if (!mailbox_.Running()) return;
  mailbox_.Stop();
  mailbox_.Join();
  // Posts the worker made before it ended may still be queued: those of a first task carry 1, now
  // meet 2 and are dropped.
  ++generation_;
}

}  // namespace quillfen
