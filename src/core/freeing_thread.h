#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillfen {

// Frees what it is given on a thread of its own. Letting go of a million
// rows means giving thousands of pages back to the system, tens of
// milliseconds that the window's thread must not spend; it hands the old
// storage over here in constant time instead. The thread starts with the
// first thing given and ends with the object, freeing whatever is left.
class FreeingThread {
 public:
  // Neither copied nor moved: it owns a thread and the lock it waits on.
  FreeingThread() = default;
  ~FreeingThread();

  // Takes `thing` over (a move, constant time for a container) and frees it
  // soon on the freeing thread. Where even that handover cannot be had (no
  // memory for it), `thing` is freed here and now.
  template <typename T>
  void Free(T&& thing) {
    static_assert(!std::is_lvalue_reference_v<T>, "give the thing away: Free(std::move(thing))");
    try {
      Queue(std::make_shared<std::decay_t<T>>(std::move(thing)));
    } catch (...) {
      // No memory for the handover: the caller's object is freed where it stands.
    }
  }
  // Returns once everything given so far is freed.
  void Drain();

 private:
  enum class Phase { NotStarted, Running, Ending };

  void Queue(std::shared_ptr<void> thing);
  void Run();

  std::mutex lock_;
  std::condition_variable changed_;  // something queued, freed, or the end asked for
  // Guarded by lock_: what waits to be freed, how many of those given are
  // being freed now (0 or the batch taken), and the phase. The thread runs
  // exactly while the phase is Running or Ending.
  std::vector<std::shared_ptr<void>> queue_;
  std::size_t freeing_ = 0;
  Phase phase_ = Phase::NotStarted;
  std::thread thread_;
};

}  // namespace quillfen
