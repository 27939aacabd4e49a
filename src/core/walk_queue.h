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
// caller's stop is seen, or when something failed. Safe to call from any
// thread.
class WalkQueue {
 public:
  explicit WalkQueue(const std::atomic<bool>& stop) : stop_(stop) {}
  WalkQueue(const WalkQueue&) = delete;
  WalkQueue& operator=(const WalkQueue&) = delete;

  // Queues the start folder; before any worker runs.
  void Start(WalkFolder& start);

  // The next folder to read, waiting while another worker may still queue
  // some; null once the walk is over. The folder is outstanding until Done.
  WalkFolder* Take();

  // A folder taken has been read, and `subfolders` (possibly none) are to be
  // read after it, the first of them next.
  void Done(std::span<WalkFolder* const> subfolders);

  // Ends the walk as a stop does, keeping the first failure for the caller.
  void Fail(std::exception_ptr error);

  // Whether the walk is to end early: stopped, or failed on some thread.
  // Lock-free, for checks within a folder's listing.
  bool Ending() const {
    return stop_.load(std::memory_order_relaxed) || failed_.load(std::memory_order_relaxed);
  }

  // Waits at most `time` for the walk to be over; returns whether it is.
  bool WaitForEnd(std::chrono::milliseconds time);

  // What ended the walk; read once every worker has ended.
  bool stopped() const;
  std::exception_ptr failure() const;

 private:
  void EndUnderLock();

  const std::atomic<bool>& stop_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // workers: a folder to read, or the end
  std::condition_variable ended_;  // the calling thread: the end
  // Queued and not yet taken; taken from the back, so the walk goes deep
  // first and few handles are wanted at a time.
  std::vector<WalkFolder*> pending_;
  // Taken and not yet done. Once both this and pending_ are empty, no worker
  // can queue anything again: the walk is over.
  unsigned outstanding_ = 0;
  // Set once, never cleared: when nothing is pending or outstanding, or on a
  // stop or a failure. Take hands out nothing after it.
  bool over_ = false;
  bool stopped_ = false;         // the caller's stop was seen before the walk was over
  std::exception_ptr failure_;   // the first thing thrown while the workers ran
  std::atomic<bool> failed_{false};  // failure_ is set: Ending() without the lock
};

}  // namespace quillfen
