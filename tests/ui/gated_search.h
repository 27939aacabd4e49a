#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "../gate.h"
#include "core/search_run.h"
#include "jobs/job_controller.h"

namespace quillfen::testing {

// A search held at `gate` just before it ends, so that a window test acts
// while a search surely runs. It searches as the program does, but without
// the job's stop, so that it finds everything there is; reports what it
// found; waits at the gate; and then ends as a search stopped there would
// when the job was asked to stop in the meantime. `passed`, when given, is
// set once the search is past the gate.
inline SearchFunction GatedSearch(Gate& gate, std::atomic<bool>* passed = nullptr) {
  return [&gate, passed](const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
                         const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress) {
    const std::atomic<bool> notStopped{false};
    // Two walkers are plenty for a test's tree, and leave the window's thread the cores.
    WalkSettings walk;
    walk.threads = 2;
    SearchOutcome outcome = RunSearch(request, options, notStopped, abandon, progress, walk);
    SearchProgress found;
    found.foldersRead = outcome.summary.foldersRead;
    found.unreadable = outcome.summary.unreadable;
    found.filesFound = outcome.rows.rows.size();
    for (const ResultRow& row : outcome.rows.rows) found.bytesFound += row.bytes;
    found.currentFolder = request.startFolder;
    progress(found);
    gate.Wait();
    if (passed != nullptr) *passed = true;
    outcome.summary.stopped = outcome.summary.stopped || stop.load();
    return outcome;
  };
}

// Opens `gate` from a thread of its own once `limit` has passed, unless the
// test opened it first through Open. A window that wrongly waits for a worker
// held at the gate then fails its test instead of hanging it. Destroying it
// opens the gate.
class GateDeadline {
 public:
  GateDeadline(Gate& gate, std::chrono::milliseconds limit)
      : gate_(gate), thread_([this, limit] {
          {
            std::unique_lock lock(mutex_);
            fired_ = !opened_.wait_for(lock, limit, [this] { return open_; });
          }
          gate_.Open();
        }) {}
  ~GateDeadline() {
    Open();
    thread_.join();
  }
  GateDeadline(const GateDeadline&) = delete;
  GateDeadline& operator=(const GateDeadline&) = delete;

  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
    gate_.Open();
  }
  // Whether the limit, not the test, opened the gate.
  bool Fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  Gate& gate_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;   // guarded by mutex_
  bool fired_ = false;  // guarded by mutex_
  std::thread thread_;  // last: it starts once the fields above are made
};

}  // namespace quillfen::testing
