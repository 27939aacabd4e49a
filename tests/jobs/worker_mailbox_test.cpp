#include "jobs/worker_mailbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gate.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;

// Runs the event loop until `done` holds; false after 20 s.
template <typename Done>
bool Until(const Done& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  return done();
}

TEST(WorkerMailbox, PostedCallsRunOnItsThreadInOrderAndTheEndComesOnceTheWorkerIsOver) {
  WorkerMailbox mailbox;
  std::vector<int> seen;
  std::shared_ptr<int> end;
  bool onOwningThread = false;
  bool workerRunning = true;
  std::size_t seenBeforeEnd = 0;
  ASSERT_EQ(mailbox.Reserve(), std::nullopt);
  mailbox.Run(
      [&] {
        for (int i = 0; i < 1000; ++i) mailbox.Post([&seen, i] { seen.push_back(i); });
        return 7;
      },
      [&](std::shared_ptr<int> result) {
        onOwningThread = mailbox.OnOwningThread();
        workerRunning = mailbox.Running();
        seenBeforeEnd = seen.size();
        end = std::move(result);
      });
  ASSERT_TRUE(Until([&] { return end != nullptr; }));
  EXPECT_TRUE(onOwningThread);
  EXPECT_FALSE(workerRunning);  // joined before the end is handed over
  EXPECT_EQ(seenBeforeEnd, 1000u);
  std::vector<int> expected;
  for (int i = 0; i < 1000; ++i) expected.push_back(i);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(*end, 7);
  EXPECT_EQ(end.use_count(), 1);  // the only pointer: whoever takes it chooses where it is freed
}

TEST(WorkerMailbox, StopAndAbandonReachTheWorkerAndTheNextLaunchClearsThem) {
  WorkerMailbox mailbox;
  std::atomic<int> seen{0};  // 1: stopped; 2: stopped and abandoned
  for (const bool abandon : {false, true}) {
    Gate gate;
    ASSERT_EQ(mailbox.Reserve(), std::nullopt);
    mailbox.Launch([&] {
      EXPECT_FALSE(mailbox.stopFlag() || mailbox.abandonFlag());  // cleared for each worker
      gate.Wait();
      while (!mailbox.stopFlag()) std::this_thread::yield();
      seen = mailbox.abandonFlag() ? 2 : 1;
    });
    while (gate.Waiting() == 0) std::this_thread::yield();
    if (abandon) {
      mailbox.Abandon();
    } else {
      mailbox.Stop();
    }
    gate.Open();
    mailbox.Join();
    EXPECT_FALSE(mailbox.Running());
    EXPECT_EQ(seen, abandon ? 2 : 1);
  }
}

TEST(WorkerMailbox, AThrottledReportAlwaysReachesTheFirstAndTheLast) {
  // How many reports between them come through depends on the time they
  // take; the first and the last always do, in order.
  WorkerMailbox mailbox;
  std::vector<std::size_t> shown;
  auto report = mailbox.Throttled([&](const RemovalProgress& done) { shown.push_back(done.done); });
  ASSERT_EQ(mailbox.Reserve(), std::nullopt);
  mailbox.Launch([&] {
    for (std::size_t i = 1; i <= 5000; ++i)
      report(RemovalProgress{.done = i, .total = 5000, .bytesDone = i, .bytesTotal = 5000});
  });
  mailbox.Join();
  ASSERT_TRUE(Until([&] { return !shown.empty() && shown.back() == 5000; }));
  EXPECT_EQ(shown.front(), 1u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_LT(shown.size(), 5000u);
}

// A worker reserved and never handed work is let go when the mailbox is
// joined or destroyed, and a thread that cannot start reserves nothing.
TEST(WorkerMailbox, AReservedWorkerIsLetGoUnusedAndAFailedStartReservesNothing) {
  {
    WorkerMailbox mailbox;
    ASSERT_EQ(mailbox.Reserve(), std::nullopt);
    EXPECT_FALSE(mailbox.Running());  // it reads nothing yet
    mailbox.Join();
    ASSERT_EQ(mailbox.Reserve(), std::nullopt);
  }  // destroyed while reserved: returns
  WorkerMailbox failing([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  EXPECT_EQ(failing.Reserve(), std::optional<std::string>("系統資源暫時不足"));
  EXPECT_FALSE(failing.Running());
}

}  // namespace
}  // namespace quillfen
