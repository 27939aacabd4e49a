#pragma once

#include <chrono>
#include <functional>

namespace quillfen {

// Called by a long walk between entries so the window can handle its events.
using Pump = std::function<void()>;

// Hands events to `process` only when about `slice` has passed since the last
// time, so calling it after every file costs next to nothing.
class TimeSlicedPump {
 public:
  explicit TimeSlicedPump(std::function<void()> process,
                          std::chrono::steady_clock::duration slice = std::chrono::milliseconds(10))
      : process_(std::move(process)), slice_(slice), last_(std::chrono::steady_clock::now()) {}

  void operator()() {
    // Reading the clock on every call would cost more than the work between calls.
    if (++calls_ % 16 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < slice_) return;
    process_();
    last_ = std::chrono::steady_clock::now();
  }

 private:
  std::function<void()> process_;
  std::chrono::steady_clock::duration slice_;
  std::chrono::steady_clock::time_point last_;
  unsigned calls_ = 0;
};

}  // namespace quillfen
