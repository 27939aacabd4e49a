#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "core/folder_table.h"

namespace quillfen {

// The running count of one matched folder while the walk reads what lies
// below it, on any of its workers.
//
// Thread rule: every worker that reads a folder below this one adds to it
// (relaxed atomics, one add per folder read; the set of files with several
// links under its mutex); it is read only once the walk's workers are joined.
class FolderTally {
 public:
  void Add(std::uint64_t bytes, std::uint64_t files, std::uint64_t folders) {
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
    files_.fetch_add(files, std::memory_order_relaxed);
    folders_.fetch_add(folders, std::memory_order_relaxed);
  }
  // Whether a file with several links is met here for the first time: its
  // other names below the folder add no bytes. One file system only, so the
  // inode alone tells files apart.
  bool FirstLink(ino_t inode) {
    const std::lock_guard<std::mutex> hold(mutex_);
    return linked_.insert(inode).second;
  }
  void MarkMount() { holdsMount_.store(true, std::memory_order_relaxed); }

  // Once the walk is over.
  FolderContents Contents() const {
    return {bytes_.load(std::memory_order_relaxed), files_.load(std::memory_order_relaxed),
            folders_.load(std::memory_order_relaxed), holdsMount_.load(std::memory_order_relaxed)};
  }

 private:
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::uint64_t> files_{0};
  std::atomic<std::uint64_t> folders_{0};
  std::atomic<bool> holdsMount_{false};
  std::mutex mutex_;
  std::unordered_set<ino_t> linked_;  // guarded by mutex_
};

}  // namespace quillfen
