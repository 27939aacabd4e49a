#include "jobs/background_task.h"

#include <system_error>
#include <utility>

#include "core/debug_check.h"

namespace quillfen {

BackgroundTask::BackgroundTask(QObject& context) : context_(context), owner_(std::this_thread::get_id()) {}

BackgroundTask::~BackgroundTask() { Stop(); }

bool BackgroundTask::Running() const {
  QUILLFEN_ASSERT(std::this_thread::get_id() == owner_);
  return thread_.joinable();
}

bool BackgroundTask::Start(Work work, std::function<void(std::size_t done)> progress, std::function<void()> done) {
  QUILLFEN_ASSERT(std::this_thread::get_id() == owner_);
  if (thread_.joinable()) return false;
  stop_.store(false);
  const std::uint64_t generation = ++generation_;
  const Progress report = [this, generation, progress = std::move(progress)](std::size_t count) {
    if (progress) Post(generation, [progress, count] { progress(count); });
  };
  try {
    thread_ = std::thread([this, generation, work = std::move(work), report, done = std::move(done)]() mutable {
      work(stop_, report);
      Post(generation, [this, done = std::move(done)] {
        thread_.join();
        ++generation_;  // nothing more of this task is told
        done();
      });
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void BackgroundTask::Stop() {
  QUILLFEN_ASSERT(std::this_thread::get_id() == owner_);
  if (!thread_.joinable()) return;
  stop_.store(true);
  thread_.join();
  ++generation_;
}

void BackgroundTask::Post(std::uint64_t generation, std::function<void()> call) {
  QMetaObject::invokeMethod(
      &context_,
      [this, generation, call = std::move(call)] {
        if (generation == generation_) call();
      },
      Qt::QueuedConnection);
}

}  // namespace quillfen
