#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/file_handle.h"

namespace quillfen {

class WalkFolder;

// The open handles of a walk's folders, kept so that a subfolder is opened
// relative to its parent rather than by a path that may exceed PATH_MAX. A
// handle is kept while subfolders of its folder wait to be opened; beyond the
// budget the least recently used are closed and reopened from an ancestor
// when needed. Safe to call from any worker; each call takes the cache's own
// lock once. Handles the cache lets go of are handed back in `toClose`, to be
// closed (by clearing it) once the call has returned, outside the lock.
class FolderHandleCache {
 public:
  // A folder's place in the cache. Every field is guarded by the cache's lock.
  struct Entry {
    // Open exactly while the folder is on the cache's list.
    FileHandle handle;
    // Subfolders queued and not yet opened through this handle. An open
    // handle that no subfolder wants and no worker pins is closed at once.
    std::uint32_t wanted = 0;
    // Workers opening something through this handle now. A pinned handle is
    // never closed, so the budget is soft: while more handles are pinned than
    // it allows, more stay open.
    std::uint32_t pins = 0;
    // The list's neighbours, least recently used first; null off the list.
    WalkFolder* older = nullptr;
    WalkFolder* newer = nullptr;
  };

  explicit FolderHandleCache(std::size_t budget) : budget_(budget) {}
  FolderHandleCache(const FolderHandleCache&) = delete;
  FolderHandleCache& operator=(const FolderHandleCache&) = delete;

  // Keeps `folder`'s handle for its `wanted` subfolders, about to be queued;
  // none was open before. The start folder (the one without a parent) has
  // nothing above it to be reopened from, so its handle is pinned for as long
  // as the walk lasts. Evicts down to the budget.
  void Keep(WalkFolder& folder, FileHandle handle, std::uint32_t wanted, std::vector<FileHandle>& toClose);

  struct Pinned {
    WalkFolder& folder;
    NativeHandle dir;  // its handle, which stays open and unchanged while pinned
  };
  // Pins the nearest of `parent` and its ancestors whose handle is open, and
  // returns it; `closed` gets the folders below it, `parent` first, whose
  // handles the caller must reopen on the way down. The start folder's is
  // open while any of its subfolders waits, so there is one.
  Pinned PinNearestOpen(WalkFolder& parent, std::vector<WalkFolder*>& closed);

  // Ends what PinNearestOpen began, once a subfolder of `parent` has been
  // opened (or could not be): keeps each handle `reopened[i]` for the folder
  // `closed[i]` while subfolders still want it (empty handles are skipped,
  // the rest are moved out), takes back the pin on `pinned`, and drops the
  // want `parent` had for the subfolder. Evicts down to the budget.
  void Unpin(WalkFolder& pinned, std::span<WalkFolder* const> closed, std::span<FileHandle> reopened,
             WalkFolder& parent, std::vector<FileHandle>& toClose);

  // The process has run out of handles: closes the least recently used
  // handle that no worker pins, below the budget if need be, so that an open
  // can be tried again. Returns whether there was one to close.
  bool CloseOldest(std::vector<FileHandle>& toClose);

 private:
  // All under the lock. The list itself: a folder joins it as its handle is
  // opened and leaves it as the handle is closed, within one locked call.
  void AddAsNewest(WalkFolder& folder);
  void RemoveFromList(WalkFolder& folder);
  void MoveToNewest(WalkFolder& folder);  // it was just used
  bool OnList(const WalkFolder& folder) const;
  // Takes an unpinned handle off the list into `toClose`.
  void Close(WalkFolder& folder, std::vector<FileHandle>& toClose);
  void CloseIfUnused(WalkFolder& folder, std::vector<FileHandle>& toClose);
  // Closes the least recently used unpinned handles while over the budget.
  void Evict(std::vector<FileHandle>& toClose);

  const std::size_t budget_;
  mutable std::mutex mutex_;
  WalkFolder* oldest_ = nullptr;  // null exactly when open_ is 0
  WalkFolder* newest_ = nullptr;
  std::size_t open_ = 0;  // the list's length: every open handle of the walk's folders
};

}  // namespace quillfen
