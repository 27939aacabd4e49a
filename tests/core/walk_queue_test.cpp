#include "core/walk_queue.h"

#include <array>
#include <atomic>
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "core/walk_folder.h"

namespace quillfen {
namespace {

// The queue never looks inside a folder: plain ones stand for a tree.
struct Folders {
  std::array<WalkFolder, 64> all;
  std::vector<WalkFolder*> First(std::size_t count) {
    std::vector<WalkFolder*> folders;
    for (std::size_t i = 1; i <= count; ++i) folders.push_back(&all[i]);
    return folders;
  }
};

// Workers wanted now, without waiting.
unsigned Wanted(WalkQueue& queue) {
  const WalkQueue::Wake wake = queue.WaitUntil(std::chrono::steady_clock::now());
  EXPECT_FALSE(wake.over);
  return wake.newWorkers;
}

// One worker alone: only the folders beyond the one it takes next ask for
// others, and never more than the limit allows in all.
TEST(WalkQueueGrowth, AsksForAWorkerPerFolderWaitingBeyondTheNext) {
  struct Case {
    unsigned limit;
    std::size_t subfolders;
    unsigned wanted;
  };
  const Case cases[] = {
      {8, 0, 0},  // the walk is over
      {8, 1, 0},  // the worker reads it itself
      {8, 2, 1}, {8, 5, 4}, {8, 40, 7}, {1, 40, 0}, {3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "limit " << c.limit << " subfolders " << c.subfolders);
    const std::atomic<bool> never{false};
    WalkQueue queue(never);
    Folders folders;
    queue.Start(folders.all[0], c.limit);
    ASSERT_EQ(queue.Take(), &folders.all[0]);
    queue.Done(folders.First(c.subfolders));
    const WalkQueue::Wake wake = queue.WaitUntil(std::chrono::steady_clock::now());
    EXPECT_EQ(wake.over, c.subfolders == 0);
    EXPECT_EQ(wake.newWorkers, c.wanted);
  }
}

// The calling thread reads the start folder and leaves: every folder it
// leaves waiting asks for a thread, up to the limit.
TEST(WalkQueueGrowth, AWorkerLeavingAsksForOneInItsPlace) {
  struct Case {
    unsigned limit;
    std::size_t subfolders;
    unsigned wanted;
  };
  const Case cases[] = {{8, 1, 1}, {8, 5, 5}, {8, 40, 8}, {1, 40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "limit " << c.limit << " subfolders " << c.subfolders);
    const std::atomic<bool> never{false};
    WalkQueue queue(never);
    Folders folders;
    queue.Start(folders.all[0], c.limit);
    ASSERT_EQ(queue.Take(), &folders.all[0]);
    queue.Done(folders.First(c.subfolders), WalkQueue::Next::kLeave);
    EXPECT_EQ(Wanted(queue), c.wanted);
  }
}

TEST(WalkQueueGrowth, CountsWorkersAlreadyRunningOrAskedFor) {
  const std::atomic<bool> never{false};
  WalkQueue queue(never);
  Folders folders;
  queue.Start(folders.all[0], 4);
  ASSERT_NE(queue.Take(), nullptr);
  queue.Done(folders.First(3));  // two more wanted; not yet handed out
  ASSERT_NE(queue.Take(), nullptr);
  queue.Done({});  // two wait, for the two asked for: none more
  EXPECT_EQ(Wanted(queue), 2u);
  // Three running; six more folders waiting beyond the next ask for the last one.
  ASSERT_NE(queue.Take(), nullptr);
  queue.Done(std::span<WalkFolder* const>(folders.First(8)).subspan(2));
  EXPECT_EQ(Wanted(queue), 1u);
  ASSERT_NE(queue.Take(), nullptr);
  queue.Done(folders.First(9));
  EXPECT_EQ(Wanted(queue), 0u);  // at the limit
}

TEST(WalkQueueGrowth, AsksForNoneOnceTheWalkIsEnding) {
  std::atomic<bool> stop{false};
  WalkQueue queue(stop);
  Folders folders;
  queue.Start(folders.all[0], 8);
  ASSERT_NE(queue.Take(), nullptr);
  queue.Fail(std::make_exception_ptr(7));
  queue.Done(folders.First(10));
  EXPECT_TRUE(queue.WaitUntil(std::chrono::steady_clock::now()).over);
}

}  // namespace
}  // namespace quillfen
