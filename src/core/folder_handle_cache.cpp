/*
 * Threads an age-ordered list of open folder handles through the folders' own cached_ entries, so
 * a folder can be moved or removed without a search. A handle enters through Keep; a worker then
 * brackets the opening of a subfolder with PinNearestOpen and Unpin, and reopens the closed
 * folders between the two calls, while the lock is free. Closing here only moves a handle into
 * toClose and leaves the folder's wanted count alone, which is how Unpin later knows whether to
 * take a reopened handle back.
 */
#include "core/folder_handle_cache.h"

#include <utility>

#include "core/debug_check.h"
#include "core/walk_folder.h"

namespace quillfen {

void FolderHandleCache::Keep(WalkFolder& folder, FileHandle handle, std::uint32_t wanted,
                             std::vector<FileHandle>& toClose) {
  QUILLFEN_ASSERT(handle.ok() && wanted > 0);
  std::lock_guard lock(mutex_);
  QUILLFEN_ASSERT(!folder.cached_.handle.ok() && folder.cached_.wanted == 0);
  folder.cached_.handle = std::move(handle);
  folder.cached_.wanted = wanted;
  if (folder.parent_ == nullptr) folder.cached_.pins = 1;  // never taken back
  AddAsNewest(folder);
  // The handle just added can itself go: if all older ones are pinned and the budget is exceeded,
  // it is closed at once and its subfolders are reached from an ancestor.
  Evict(toClose);
}

FolderHandleCache::Pinned FolderHandleCache::PinNearestOpen(WalkFolder& parent, std::vector<WalkFolder*>& closed) {
  closed.clear();
  std::lock_guard lock(mutex_);
  WalkFolder* base = &parent;
  while (!base->cached_.handle.ok()) {
    closed.push_back(base);
    base = base->parent_;
    QUILLFEN_ASSERT(base != nullptr);  // the start folder is pinned open while wanted
  }
  ++base->cached_.pins;
  MoveToNewest(*base);
  return {.folder = *base, .dir = base->cached_.handle.native()};
}

void FolderHandleCache::Unpin(WalkFolder& pinned, std::span<WalkFolder* const> closed, std::span<FileHandle> reopened,
                              WalkFolder& parent, std::vector<FileHandle>& toClose) {
  QUILLFEN_ASSERT(closed.size() == reopened.size());
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < closed.size(); ++i) {
    if (!reopened[i].ok()) continue;
    Entry& entry = closed[i]->cached_;
    if (!entry.handle.ok() && entry.wanted > 0) {  // another worker may have reopened it meanwhile
      entry.handle = std::move(reopened[i]);
      // `closed` runs from `parent` upwards, so `parent` joins first and is evicted before the
      // ancestors reopened with it.
      AddAsNewest(*closed[i]);
    } else {
      toClose.push_back(std::move(reopened[i]));
    }
  }
  QUILLFEN_ASSERT(pinned.cached_.pins > 0);
  // With nothing to reopen, `pinned` and `parent` are the same folder. At wanted 1 and pins 1, the
  // first CloseIfUnused still sees wanted 1 and keeps the handle; the second sees both at 0 and
  // closes it.
  --pinned.cached_.pins;
  CloseIfUnused(pinned, toClose);
  QUILLFEN_ASSERT(parent.cached_.wanted > 0);
  --parent.cached_.wanted;
  CloseIfUnused(parent, toClose);
  Evict(toClose);
}

bool FolderHandleCache::CloseOldest(std::vector<FileHandle>& toClose) {
  std::lock_guard lock(mutex_);
  for (WalkFolder* f = oldest_; f != nullptr; f = f->cached_.newer) {
    if (f->cached_.pins == 0) {
      Close(*f, toClose);
      return true;
    }
  }
  return false;
}

bool FolderHandleCache::OnList(const WalkFolder& folder) const {
  // The oldest folder has no older neighbour either, so a null link alone does not mean off the
  // list.
  return folder.cached_.older != nullptr || oldest_ == &folder;
}

void FolderHandleCache::AddAsNewest(WalkFolder& folder) {
  Entry& entry = folder.cached_;
  QUILLFEN_ASSERT(entry.handle.ok() && !OnList(folder));
  entry.older = newest_;
  entry.newer = nullptr;
  (newest_ != nullptr ? newest_->cached_.newer : oldest_) = &folder;
  newest_ = &folder;
  ++open_;
}

void FolderHandleCache::RemoveFromList(WalkFolder& folder) {
  Entry& entry = folder.cached_;
  QUILLFEN_ASSERT(entry.handle.ok() && OnList(folder) && open_ > 0);
  (entry.older != nullptr ? entry.older->cached_.newer : oldest_) = entry.newer;
  (entry.newer != nullptr ? entry.newer->cached_.older : newest_) = entry.older;
  entry.older = entry.newer = nullptr;
  --open_;
  QUILLFEN_ASSERT((open_ == 0) == (oldest_ == nullptr));
}

void FolderHandleCache::MoveToNewest(WalkFolder& folder) {
  if (newest_ == &folder) return;
  RemoveFromList(folder);
  AddAsNewest(folder);
}

void FolderHandleCache::Close(WalkFolder& folder, std::vector<FileHandle>& toClose) {
  QUILLFEN_ASSERT(folder.cached_.pins == 0);
  // This comes before the move because RemoveFromList asserts that the handle is still open.
  RemoveFromList(folder);
  toClose.push_back(std::move(folder.cached_.handle));
}

void FolderHandleCache::CloseIfUnused(WalkFolder& folder, std::vector<FileHandle>& toClose) {
  const Entry& entry = folder.cached_;
  if (entry.handle.ok() && entry.wanted == 0 && entry.pins == 0) Close(folder, toClose);
}

void FolderHandleCache::Evict(std::vector<FileHandle>& toClose) {
  for (WalkFolder* f = oldest_; f != nullptr && open_ > budget_;) {
    // Read before Close, which clears the link. With a budget of 2, four handles open and only the
    // oldest pinned, the next two are closed and the loop stops.
    WalkFolder* next = f->cached_.newer;
    if (f->cached_.pins == 0) Close(*f, toClose);
    f = next;
  }
}

}  // namespace quillfen
