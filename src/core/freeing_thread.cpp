#include "core/freeing_thread.h"

#include "core/debug_check.h"

namespace quillfen {

FreeingThread::~FreeingThread() {
  {
    std::lock_guard lock(lock_);
    if (phase_ == Phase::NotStarted) return;
    phase_ = Phase::Ending;
  }
  changed_.notify_all();
  thread_.join();
}

void FreeingThread::Queue(std::shared_ptr<void> thing) {
  if (thing == nullptr) return;
  std::unique_lock lock(lock_);
  QUILLFEN_ASSERT(phase_ != Phase::Ending);
  queue_.push_back(std::move(thing));  // may throw: `thing` is then freed by the caller's frame
  if (phase_ == Phase::NotStarted) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (...) {
      // No thread to be had: free here, as before there was one.
      std::vector<std::shared_ptr<void>> now;
      now.swap(queue_);
      lock.unlock();
      return;
    }
    phase_ = Phase::Running;
  }
  lock.unlock();
  changed_.notify_all();
}

void FreeingThread::Run() {
  std::unique_lock lock(lock_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || phase_ == Phase::Ending; });
    if (queue_.empty()) return;  // ending, and nothing left
    std::vector<std::shared_ptr<void>> batch;
    batch.swap(queue_);
    freeing_ = batch.size();
    lock.unlock();
    batch.clear();  // the frees, outside the lock: a giver never waits for them
    lock.lock();
    freeing_ = 0;
    changed_.notify_all();
  }
}

void FreeingThread::Drain() {
  std::unique_lock lock(lock_);
  changed_.wait(lock, [this] { return queue_.empty() && freeing_ == 0; });
}

}  // namespace quillfen
