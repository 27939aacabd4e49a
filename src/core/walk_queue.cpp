#include "core/walk_queue.h"

#include <algorithm>
#include <utility>

#include "core/debug_check.h"

namespace quillfen {

void WalkQueue::Start(WalkFolder& start, unsigned workerLimit) {
  std::lock_guard lock(mutex_);
  QUILLFEN_ASSERT(pending_.empty() && outstanding_ == 0 && !over_ && running_ == 0 && workerLimit > 0);
  pending_.push_back(&start);
  running_ = 1;
  workerLimit_ = workerLimit;
}

WalkFolder* WalkQueue::Take() {
  std::unique_lock lock(mutex_);
  // The stop has no signal of its own: a worker sees it here, or between
  // entries, and ends the walk for the others.
  ++idle_;
  wake_.wait(lock, [this] { return !pending_.empty() || over_ || stop_.load(std::memory_order_relaxed); });
  --idle_;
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

void WalkQueue::Done(std::span<WalkFolder* const> subfolders, Next next) {
  std::lock_guard lock(mutex_);
  QUILLFEN_ASSERT(outstanding_ > 0 && running_ > 0);
  pending_.insert(pending_.end(), subfolders.rbegin(), subfolders.rend());
  --outstanding_;
  if (next == Next::kLeave) --running_;
  if (pending_.empty() && outstanding_ == 0) {
    // A stop seen while the last folder was read may have kept its
    // subfolders out: the walk is then incomplete, and says so.
    stopped_ = stop_.load(std::memory_order_relaxed);
    EndUnderLock();
    return;
  }
  if (subfolders.size() > 1) {
    wake_.notify_all();
  } else if (subfolders.size() == 1) {
    wake_.notify_one();
  }
  // The worker calling this takes the next folder itself, unless it leaves,
  // and each idle worker and each one already asked for takes one more:
  // only folders beyond those want another worker.
  const std::size_t takers = std::size_t{next == Next::kTake ? 1u : 0u} + idle_ + wanted_;
  const unsigned room = workerLimit_ - running_ - wanted_;
  QUILLFEN_ASSERT(running_ + wanted_ <= workerLimit_);
  if (!over_ && pending_.size() > takers && room > 0) {
    wanted_ += static_cast<unsigned>(std::min<std::size_t>(room, pending_.size() - takers));
    caller_.notify_one();
  }
}

void WalkQueue::Fail(std::exception_ptr error) {
  std::lock_guard lock(mutex_);
  if (!failure_) failure_ = std::move(error);
  failed_.store(true, std::memory_order_relaxed);
  EndUnderLock();
}

WalkQueue::Wake WalkQueue::WaitUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  caller_.wait_until(lock, deadline, [this] { return over_ || wanted_ > 0; });
  if (over_) return {.over = true, .newWorkers = 0};
  const unsigned wanted = std::exchange(wanted_, 0u);
  running_ += wanted;
  QUILLFEN_ASSERT(running_ <= workerLimit_);
  return {.over = false, .newWorkers = wanted};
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
  caller_.notify_all();
}

}  // namespace quillfen
