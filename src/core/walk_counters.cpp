/*
 * Workers bump relaxed atomics, and of their calls just the first failure takes the mutex, while
 * the calling thread brackets its Progress ticks between Begin and End.
 */
#include "core/walk_counters.h"

#include <utility>

#include "core/debug_check.h"
#include "core/walk_folder.h"

namespace quillfen {

void WalkCounters::Begin() {
  QUILLFEN_ASSERT(phase_ == Phase::Before);
  phase_ = Phase::Walking;
}

void WalkCounters::End() {
  QUILLFEN_ASSERT(phase_ == Phase::Walking);
  phase_ = Phase::Over;
}

void WalkCounters::Unreadable(const WalkFolder& folder, int error) {
  // fetch_add returns the count before this call: three failures get 0, 1 and 2, and the one that
  // got 0 alone stores its folder.
  if (unreadable_.fetch_add(1, std::memory_order_relaxed) != 0) return;
  UnreadableFolder first{.path = {}, .error = error};
  folder.AppendRelativePath(first.path);
  std::lock_guard lock(mutex_);
  firstUnreadable_ = std::move(first);
}

WalkProgress WalkCounters::Progress() const {
  // The folder named below may be freed once the walk is over.
  QUILLFEN_ASSERT(phase_ == Phase::Walking);
  WalkProgress progress;
  progress.foldersRead = foldersRead();
  progress.unreadable = unreadable();
  progress.filesCounted = filesCounted_.load(std::memory_order_relaxed);
  // Null until a worker starts a folder, which leaves the name empty; the acquire pairs with the
  // release in Reading.
  if (const WalkFolder* folder = current_.load(std::memory_order_acquire)) {
    folder->AppendRelativePath(progress.currentFolder);
  }
  return progress;
}

UnreadableFolder WalkCounters::firstUnreadable() const {
  std::lock_guard lock(mutex_);
  return firstUnreadable_;
}

}  // namespace quillfen
