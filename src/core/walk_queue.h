#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <vector>

namespace quillfen {

class WalkFolder;

// The folders a walk has still to read, and the one place that knows when
// the walk is over: when no folder waits and none is being read, when the
// caller's stop is seen, or when something failed. It also knows when
// another worker would help: the walk starts with one (the calling thread),
// and asks the calling thread for more only while more folders wait than the
// workers running can take next, up to its limit, so that an empty or small
// folder is read by one thread and a wide or cold tree still gets many reads
// in flight at once. Safe to call from any thread.
class WalkQueue {
 public:
  explicit WalkQueue(const std::atomic<bool>& stop) : stop_(stop) {}
  WalkQueue(const WalkQueue&) = delete;
  WalkQueue& operator=(const WalkQueue&) = delete;

  // Queues the start folder; before any worker runs. The caller, which is to
  // take it, counts as the one worker running from here on; the queue asks
  // for at most `workerLimit` running at once.
  void Start(WalkFolder& start, unsigned workerLimit);

  // The next folder to read, waiting while another worker may still queue
  // some; null once the walk is over. The folder is outstanding until Done.
  WalkFolder* Take();

  // What the worker calling Done does next: take another folder, or leave
  // the walk to the others (the calling thread, once it has read the start
  // folder; more workers are then asked for in its place).
  enum class Next { kTake, kLeave };

  // A folder taken has been read, and `subfolders` (possibly none) are to be
  // read after it, the first of them next.
  void Done(std::span<WalkFolder* const> subfolders, Next next = Next::kTake);

  // Ends the walk as a stop does, keeping the first failure for the caller.
  void Fail(std::exception_ptr error);

  // Whether the walk is to end early: stopped, or failed on some thread.
  // Lock-free, for checks within a folder's listing.
  bool Ending() const {
    return stop_.load(std::memory_order_relaxed) || failed_.load(std::memory_order_relaxed);
  }

  // What woke the calling thread: the walk is over, or it wants this many
  // more workers started now (counted as running from here on), or neither
  // (the deadline passed).
  struct Wake {
    bool over = false;
    unsigned newWorkers = 0;
  };
  // Calling thread only: waits until `deadline` at most for the walk to be
  // over or to want more workers.
  Wake WaitUntil(std::chrono::steady_clock::time_point deadline);

  // What ended the walk; read once every worker has ended.
  bool stopped() const;
  std::exception_ptr failure() const;

 private:
  void EndUnderLock();

  const std::atomic<bool>& stop_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // workers: a folder to read, or the end
  std::condition_variable caller_;  // the calling thread: the end, or workers wanted
  // Queued and not yet taken; taken from the back, so the walk goes deep
  // first and few handles are wanted at a time.
  std::vector<WalkFolder*> pending_;
  // Taken and not yet done. Once both this and pending_ are empty, no worker
  // can queue anything again: the walk is over.
  unsigned outstanding_ = 0;
  // Workers waiting in Take for a folder; each takes one as it is queued.
  unsigned idle_ = 0;
  // Workers started or being started, never more than workerLimit_; and
  // those asked for and not yet handed to the calling thread (wanted_ is
  // part of running_ only once WaitUntil hands it out).
  unsigned running_ = 0;
  unsigned wanted_ = 0;
  unsigned workerLimit_ = 1;
  // Set once, never cleared: when nothing is pending or outstanding, or on a
  // stop or a failure. Take hands out nothing after it.
  bool over_ = false;
  bool stopped_ = false;         // the caller's stop was seen before the walk was over
  std::exception_ptr failure_;   // the first thing thrown while the workers ran
  std::atomic<bool> failed_{false};  // failure_ is set: Ending() without the lock
};

}  // namespace quillfen
