/*
 * Checks BackgroundTask from the thread that owns it: work runs on a worker, while progress and
 * the end come back through the Qt event loop, so nothing is told until a test pumps events. Start
 * gives nullopt on success and a reason otherwise. Gates hold either side at a known point, which
 * fixes the order of events without sleeps. Plain bools written by the work are read only once the
 * end was told, or Stop or the destructor has returned.
 */
#include "jobs/background_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <system_error>
#include <thread>
#include <vector>

#include "../gate.h"

namespace quillfen {
namespace {

// Runs the event loop until `done` holds (or 20 s pass).
template <typename Done>
bool RunUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  // Asked once more, so a condition met in the last round counts even when the time is up.
  return done();
}

TEST(BackgroundTask, TellsProgressInOrderThenTheEndAfterTheJoin) {
  BackgroundTask task;
  std::vector<std::size_t> told;
  bool ended = false;
  // Starts true, so the false expected below can only come from the end callback.
  bool runningAtEnd = true;
  ASSERT_EQ(std::nullopt, task.Start(
                              [](const std::atomic<bool>&, const BackgroundTask::Progress& progress) {
                                for (std::size_t done = 1; done <= 3; ++done) progress(done);
                              },
                              [&](std::size_t done) { told.push_back(done); },
                              [&] {
                                ended = true;
                                runningAtEnd = task.Running();
                              }));
  // Holds even if the work has already returned, since the end waits for the event loop, which has
  // not run yet.
  EXPECT_TRUE(task.Running());
  ASSERT_TRUE(RunUntil([&] { return ended; }));
  EXPECT_EQ(told, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_FALSE(runningAtEnd);
  EXPECT_FALSE(task.Running());
}

TEST(BackgroundTask, OneAtATimeAndAStopTellsNothingMore) {
  BackgroundTask task;
  testing::Gate reached;
  testing::Gate release;
  std::vector<std::size_t> told;
  bool ended = false;
  bool sawStop = false;
  ASSERT_EQ(std::nullopt, task.Start(
                              [&](const std::atomic<bool>& stop, const BackgroundTask::Progress& progress) {
                                progress(1);
                                reached.Open();
                                // Held until the test has asked it to stop, as a long build would be.
                                while (!stop.load()) release.Wait();
                                sawStop = true;
                                progress(2);
                              },
                              [&](std::size_t done) { told.push_back(done); }, [&] { ended = true; }));
  // Past this point progress(1) has been posted but not delivered, as no events are processed
  // before the stop.
  reached.Wait();
  EXPECT_NE(task.Start([](const std::atomic<bool>&, const BackgroundTask::Progress&) {}, {}, [] {}), std::nullopt);

  // Must come before Stop, which blocks this thread: a worker still held at the gate would never
  // look at the flag, and the join would hang.
  release.Open();
  task.Stop();  // sets the flag and waits: the work has seen it
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(task.Running());
  QCoreApplication::processEvents();
  EXPECT_TRUE(told.empty());  // posted before the stop, dropped with it
  EXPECT_FALSE(ended);

  // A new task runs afresh, its stop flag cleared.
  bool stopSeen = true;
  bool again = false;
  ASSERT_EQ(std::nullopt,
            task.Start([&](const std::atomic<bool>& stop, const BackgroundTask::Progress&) { stopSeen = stop.load(); },
                       {}, [&] { again = true; }));
  ASSERT_TRUE(RunUntil([&] { return again; }));
  EXPECT_FALSE(stopSeen);
}

TEST(BackgroundTask, GoingAwayStopsTheWorkAndWaits) {
  bool sawStop = false;
  testing::Gate reached;
  {
    BackgroundTask task;
    ASSERT_EQ(std::nullopt, task.Start(
                                [&](const std::atomic<bool>& stop, const BackgroundTask::Progress&) {
                                  reached.Open();
                                  while (!stop.load()) std::this_thread::yield();
                                  sawStop = true;
                                },
                                {}, [] {}));
    // Makes sure the work is running before the scope ends, so the destructor meets a live worker.
    reached.Wait();
  }
  EXPECT_TRUE(sawStop);
}

// No worker can be started: nothing runs, and the reason comes back.
std::thread NoThread(std::function<void()>) {
  // The same error std::thread's constructor throws when the system has no thread to give.
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

TEST(BackgroundTask, SaysWhyWhenNoWorkerStarts) {
  BackgroundTask task(NoThread);
  bool ran = false;
  const auto why = task.Start([&](const std::atomic<bool>&, const BackgroundTask::Progress&) { ran = true; }, {},
                              [&] { ran = true; });
  ASSERT_NE(why, std::nullopt);
  EXPECT_FALSE(why->empty());
  EXPECT_FALSE(task.Running());
  // Gives a wrongly posted end its chance to arrive, as both callbacks set ran.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quillfen
