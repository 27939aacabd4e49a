#pragma once

#include <condition_variable>
#include <mutex>

namespace quillfen::testing {

// Holds a job's worker at a point of the test's choosing: Wait() blocks until
// Open(); Waiting() tells how many waits have begun, so that a test knows the
// worker is there before it acts.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  int Waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  int waiting_ = 0;
};

}  // namespace quillfen::testing
