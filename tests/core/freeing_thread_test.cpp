/*
 * Checks that FreeingThread destroys what it is given on another thread, that Drain waits for
 * that, and that its destructor leaves nothing unfreed. Tracked objects record their destruction
 * in shared counters, which outlive them.
 */
#include "core/freeing_thread.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gate.h"

namespace quillfen {
namespace {

// Tells where it was freed, and can hold its freeing at a gate.
struct Tracked {
  std::shared_ptr<std::atomic<int>> freed;
  std::shared_ptr<std::thread::id> where;
  testing::Gate* gate = nullptr;
  Tracked(std::shared_ptr<std::atomic<int>> count, std::shared_ptr<std::thread::id> at, testing::Gate* hold = nullptr)
      : freed(std::move(count)), where(std::move(at)), gate(hold) {}
  // Moving empties `freed`, so only the last holder counts and one object adds exactly 1 however
  // often it is moved.
  Tracked(Tracked&& other) noexcept = default;
  ~Tracked() {
    if (freed == nullptr) return;  // moved from
    if (gate != nullptr) gate->Wait();
    *where = std::this_thread::get_id();
    ++*freed;
  }
};

TEST(FreeingThread, FreesOnItsOwnThreadAndDrainWaitsForIt) {
  auto freed = std::make_shared<std::atomic<int>>(0);
  auto where = std::make_shared<std::thread::id>();
  testing::Gate gate;
  FreeingThread freeing;
  freeing.Free(Tracked(freed, where, &gate));
  ASSERT_EQ(*freed, 0);  // held at the gate, off this thread
  // Drain blocks this thread until the object is freed, and the freeing is held at the gate, so a
  // second thread has to open it.
  std::thread opener([&] {
    while (gate.Waiting() == 0) std::this_thread::yield();
    gate.Open();
  });
  freeing.Drain();
  opener.join();
  EXPECT_EQ(*freed, 1);
  EXPECT_NE(*where, std::this_thread::get_id());
  // A default id would mean the destructor never recorded a thread.
  EXPECT_NE(*where, std::thread::id());
}

TEST(FreeingThread, WhatIsLeftIsFreedWhenItEnds) {
  auto freed = std::make_shared<std::atomic<int>>(0);
  auto where = std::make_shared<std::thread::id>();
  {
    FreeingThread freeing;
    for (int i = 0; i < 100; ++i) {
      std::vector<Tracked> many;
      many.emplace_back(freed, where);
      freeing.Free(std::move(many));
    }
  }
  EXPECT_EQ(*freed, 100);
  FreeingThread unused;  // never started: nothing to join
}

}  // namespace
}  // namespace quillfen
