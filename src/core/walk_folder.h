#pragma once

#include <cstdint>
#include <string>

#include "core/folder_handle_cache.h"
#include "core/folder_tally.h"
#include "platform/file_identity.h"

namespace quillfen {

// A folder met by a walk; folders live as long as the walk.
//
// Who writes what: a folder's fields are set by the worker that queues it and
// then by the one worker that reads it (a mount's root learns its own identity
// there), all before its subfolders are queued. The queue's lock orders those
// writes before any other thread takes a subfolder, so from then on every
// worker reads the folder and its ancestors without a lock. The one exception
// is `cached_`, which changes while other workers run and is guarded by the
// handle cache's lock.
class WalkFolder {
 public:
  // The start folder.
  WalkFolder() = default;
  // A subfolder of `parent` named `name` (NUL-terminated, kept alive by the
  // walk). `tally`: the count of the matched folder it is or lies in, if any;
  // `tallyTop`: whether it is that matched folder itself.
  WalkFolder(WalkFolder& parent, const char* name, std::uint32_t nameLength, FileIdentity identity,
             FolderTally* tally = nullptr, bool tallyTop = false)
      : parent_(&parent),
        name_(name),
        nameLength_(nameLength),
        depth_(parent.depth_ + 1),
        tally_(tally),
        tallyTop_(tallyTop),
        identity_(identity) {}
  WalkFolder(const WalkFolder&) = delete;
  WalkFolder& operator=(const WalkFolder&) = delete;

  // 0 for the start folder.
  std::uint32_t depth() const { return depth_; }
  // Appends the folder's path below the start folder, each name followed by '/'.
  void AppendRelativePath(std::string& out) const;
  // Its identity; read by the worker reading the folder, which alone writes it.
  const FileIdentity& identity() const { return identity_; }

 private:
  friend class TreeWalker;
  friend class FolderHandleCache;
  friend class FoldersNotEntered;

  // The folder's place in the tree. Besides the workers, the progress tick
  // reads these on the calling thread, without a lock, for whichever folder a
  // worker last started (WalkCounters::Progress). That is safe for two
  // reasons: they are set as the folder is made, before any other thread can
  // see it, and never change (they are const); and folders are freed only
  // with the walk, after every worker is joined and the last tick has run
  // (WalkCounters asserts that no tick comes after the walk, and the walker
  // that the walk is over before it frees its folders).
  WalkFolder* const parent_ = nullptr;
  const char* const name_ = "";  // NUL-terminated
  const std::uint32_t nameLength_ = 0;
  const std::uint32_t depth_ = 0;
  // The matched folder being counted that this folder is or lies in: its
  // entries are counted there instead of being searched. Set as the folder
  // is made and never changed, like the fields above; the tally itself has
  // its own thread rule.
  FolderTally* const tally_ = nullptr;
  const bool tallyTop_ = false;

  // Written only by the worker reading the folder, as said above; the tick
  // never reads them.
  FileIdentity identity_;  // the device is inherited unless the folder is a mount's root
  bool mountTop_ = false;  // the root of a mounted file system, where its top trashes lie
  FolderHandleCache::Entry cached_;
};

}  // namespace quillfen
