#pragma once

#include <cstdint>
#include <string>

#include "core/folder_handle_cache.h"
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
  // 0 for the start folder.
  std::uint32_t depth() const { return depth_; }
  // Appends the folder's path below the start folder, each name followed by '/'.
  void AppendRelativePath(std::string& out) const;

 private:
  friend class TreeWalker;
  friend class FolderHandleCache;
  friend class FoldersNotEntered;

  WalkFolder* parent_ = nullptr;
  const char* name_ = "";  // NUL-terminated
  std::uint32_t nameLength_ = 0;
  std::uint32_t depth_ = 0;
  FileIdentity identity_;  // the device is inherited unless the folder is a mount's root
  bool mountTop_ = false;  // the root of a mounted file system, where its top trashes lie
  FolderHandleCache::Entry cached_;
};

}  // namespace quillfen
