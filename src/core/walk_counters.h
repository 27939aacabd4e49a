#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace quillfen {

class WalkFolder;

struct WalkProgress {
  std::uint64_t foldersRead = 0;
  std::uint64_t unreadable = 0;
  std::string currentFolder;  // below the start folder, as AppendRelativePath gives it
  std::uint64_t filesCounted = 0;  // files read inside folders counted whole
};

// The first folder a walk could not read, and why.
struct UnreadableFolder {
  std::string path;  // below the start folder, as AppendRelativePath gives it
  int error = 0;     // the errno value its open or its listing gave
};

// What a walk has done so far, counted by its workers and read by the
// calling thread's tick while they run. The counts are relaxed: a tick shows
// a recent figure, and the totals are read after the workers are joined.
class WalkCounters {
 public:
  // Where the walk is, as the calling thread sees it: the tick may name a
  // folder only while the workers run, and the walk's folders may be freed
  // only once it is over.
  enum class Phase { Before, Walking, Over };

  // Calling thread only: as the workers start, and once every one is joined.
  void Begin();
  void End();
  Phase phase() const { return phase_; }

  // A worker starts on `folder`; the tick names the folder last started.
  void Reading(const WalkFolder& folder) { current_.store(&folder, std::memory_order_release); }
  void Read() { foldersRead_.fetch_add(1, std::memory_order_relaxed); }
  // Files read inside a folder counted whole, so that a large one shows progress.
  void Counted(std::uint64_t files) { filesCounted_.fetch_add(files, std::memory_order_relaxed); }
  // `folder` could not be opened or listed, for the errno value `error`; the
  // first one is named.
  void Unreadable(const WalkFolder& folder, int error);

  // Calling thread only, while the workers run.
  WalkProgress Progress() const;
  std::uint64_t foldersRead() const { return foldersRead_.load(std::memory_order_relaxed); }
  std::uint64_t unreadable() const { return unreadable_.load(std::memory_order_relaxed); }
  UnreadableFolder firstUnreadable() const;

 private:
  std::atomic<std::uint64_t> foldersRead_{0};
  std::atomic<std::uint64_t> unreadable_{0};
  std::atomic<std::uint64_t> filesCounted_{0};
  // A folder a worker started on. The tick reads its path without a lock:
  // WalkFolder says why that is safe while the phase is Walking, which
  // Progress asserts.
  std::atomic<const WalkFolder*> current_{nullptr};
  // Written and read by the calling thread alone.
  Phase phase_ = Phase::Before;
  mutable std::mutex mutex_;
  UnreadableFolder firstUnreadable_;  // guarded by mutex_
};

}  // namespace quillfen
