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
};

// What a walk has done so far, counted by its workers and read by the
// calling thread's tick while they run. The counts are relaxed: a tick shows
// a recent figure, and the totals are read after the workers are joined.
class WalkCounters {
 public:
  // A worker starts on `folder`; the tick names the folder last started.
  void Reading(const WalkFolder& folder) { current_.store(&folder, std::memory_order_release); }
  void Read() { foldersRead_.fetch_add(1, std::memory_order_relaxed); }
  // `folder` could not be opened or listed; the first one is named.
  void Unreadable(const WalkFolder& folder);

  WalkProgress Progress() const;
  std::uint64_t foldersRead() const { return foldersRead_.load(std::memory_order_relaxed); }
  std::uint64_t unreadable() const { return unreadable_.load(std::memory_order_relaxed); }
  std::string firstUnreadable() const;

 private:
  std::atomic<std::uint64_t> foldersRead_{0};
  std::atomic<std::uint64_t> unreadable_{0};
  // Folders live as long as the walk, so the tick may read the one named here.
  std::atomic<const WalkFolder*> current_{nullptr};
  mutable std::mutex mutex_;
  std::string firstUnreadable_;  // guarded by mutex_; below the start folder
};

}  // namespace quillfen
