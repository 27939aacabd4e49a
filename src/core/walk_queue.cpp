#include "core/walk_queue.h"

#include <utility>

#include "core/debug_check.h"

namespace quillfen {

void WalkQueue::Start(WalkFolder& start) {
  std::lock_guard lock(mutex_);
  QUILLFEN_ASSERT(pending_.empty() && outstanding_ == 0 && !over_);
  pending_.push_back(&start);
}

WalkFolder* WalkQueue::Take() {
  std::unique_lock lock(mutex_);
  // The stop has no signal of its own: a worker sees it here, or between
  // entries, and ends the walk for the others.
  wake_.wait(lock, [this] { return !pending_.empty() || over_ || stop_.load(std::memory_order_relaxed); });
  if (over_) return nullptr;
  if (stop_.load(std::memory_order_relaxed)) {
    stopped_ = true;
    EndUnderLock();
    return nullptr;
  }
  WalkFolder* folder = pending_.back();
  pending_.pop_back();
  ++outstanding_;
  return folder;
}

void WalkQueue::Done(std::span<WalkFolder* const> subfolders) {
  std::lock_guard lock(mutex_);
  QUILLFEN_ASSERT(outstanding_ > 0);
  pending_.insert(pending_.end(), subfolders.rbegin(), subfolders.rend());
  --outstanding_;
  if (pending_.empty() && outstanding_ == 0) {
    // A stop seen while the last folder was read may have kept its
    // subfolders out: the walk is then incomplete, and says so.
    stopped_ = stop_.load(std::memory_order_relaxed);
    EndUnderLock();
  } else if (subfolders.size() > 1) {
    wake_.notify_all();
  } else if (subfolders.size() == 1) {
    wake_.notify_one();
  }
}

void WalkQueue::Fail(std::exception_ptr error) {
  std::lock_guard lock(mutex_);
  if (!failure_) failure_ = std::move(error);
  failed_.store(true, std::memory_order_relaxed);
  EndUnderLock();
}

bool WalkQueue::WaitForEnd(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, time, [this] { return over_; });
}

bool WalkQueue::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

std::exception_ptr WalkQueue::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void WalkQueue::EndUnderLock() {
  over_ = true;
  wake_.notify_all();
  ended_.notify_all();
}

}  // namespace quillfen
