#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace quillfen {

// One piece of work on a thread of its own while the owner's thread (the
// window's) goes on: the text of a copy or an export of many rows. The work
// only reads what its owner keeps unchanged while it runs; the owner stops it
// (Stop, which waits for it) before it changes any of that. Progress and the
// end come back as calls on the owner's thread, through the event loop of
// `context`. One task at a time.
class BackgroundTask {
 public:
  // Where the work tells how far it has got: posted to the owner's thread.
  using Progress = std::function<void(std::size_t done)>;
  using Work = std::function<void(const std::atomic<bool>& stop, const Progress& progress)>;

  // `context` lives on the owner's thread and outlives the task.
  explicit BackgroundTask(QObject& context);
  // Stops a running task and waits for it.
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Runs `work` on a new thread. `progress` is called on the owner's thread
  // for each report the work makes, then `done` once the thread has ended
  // and been joined. Returns false, running nothing, while a task runs or
  // when no thread can be started.
  bool Start(Work work, std::function<void(std::size_t done)> progress, std::function<void()> done);
  // Asks the running work to stop and waits for its thread; nothing of it is
  // told afterwards (neither progress nor done). Does nothing when idle.
  void Stop();
  // Whether a task was started and its end not yet told or stopped.
  bool Running() const;

 private:
  // Runs `call` on the owner's thread unless the task of `generation` was
  // stopped or ended meanwhile. Any thread.
  void Post(std::uint64_t generation, std::function<void()> call);

  QObject& context_;
  const std::thread::id owner_;
  // Started, joined and replaced by the owner's thread only (asserted): a
  // task runs exactly while it is joinable.
  std::thread thread_;
  // Set by the owner's thread (Stop), read by the work; cleared by Start only
  // once the previous thread was joined.
  std::atomic<bool> stop_{false};
  // The owner's thread only: each task's posts carry its number, and those of
  // a task stopped or ended are dropped.
  std::uint64_t generation_ = 0;
};

}  // namespace quillfen
