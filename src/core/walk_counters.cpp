#include "core/walk_counters.h"

#include <utility>

#include "core/walk_folder.h"

namespace quillfen {

void WalkCounters::Unreadable(const WalkFolder& folder) {
  if (unreadable_.fetch_add(1, std::memory_order_relaxed) != 0) return;
  std::string relative;
  folder.AppendRelativePath(relative);
  std::lock_guard lock(mutex_);
  firstUnreadable_ = std::move(relative);
}

WalkProgress WalkCounters::Progress() const {
  WalkProgress progress;
  progress.foldersRead = foldersRead();
  progress.unreadable = unreadable();
  if (const WalkFolder* folder = current_.load(std::memory_order_acquire)) {
    folder->AppendRelativePath(progress.currentFolder);
  }
  return progress;
}

std::string WalkCounters::firstUnreadable() const {
  std::lock_guard lock(mutex_);
  return firstUnreadable_;
}

}  // namespace quillfen
