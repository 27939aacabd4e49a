#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/dir_reader.h"

namespace quillfen {

class WalkFolder;

// The folders a walk does not enter: a mount's root that repeats one of its
// ancestors (a bind-mount loop, which would never end), and trashes, whose
// files would be offered for removal again (removing them orphans their
// trash entries): the home trash, and ".Trash" and ".Trash-<digits>" at the
// top of a mounted file system. A trash is also known by its identity, as
// are its "files" and "info", so that a bind mount of one elsewhere is not
// entered either.
//
// Thread rule: everything here is learnt by Prepare, on the calling thread
// before the workers start, and frozen from then on: only Prepare writes, and
// every other member is const, so any worker asks without a lock. Prepare
// asserts that it runs once, and each question that it has run.
class FoldersNotEntered {
 public:
  // Learns the mounts below `start` and where the home trash is; marks
  // `root` (the start folder, its identity known) when it is a mount's top.
  // Returns whether the start folder is a trash or lies in one.
  bool Prepare(const std::string& start, WalkFolder& root);

  // Whether a subfolder of `folder` listed as `entry` is a trash. Only an
  // identity compare per subfolder, and a name check at a mount's top.
  bool IsTrash(const WalkFolder& folder, const DirEntry& entry) const;

  // Whether the subfolder of `folder` listed as `entry` is a mount point
  // below the start folder (another file system, or a bind mount). Without
  // mounts below the start folder, or off the way to one, costs nothing.
  bool IsMountPoint(const WalkFolder& folder, const DirEntry& entry) const;

  // Called by the worker reading `folder` (open as `dir`) before its
  // subfolders are queued; changes the folder, never this. For folders on
  // the way to a mount below the start folder, records their true identity
  // (their parent's listing gave the inode, the device is inherited); a
  // mount's root is also marked as such. Returns whether `folder` is a
  // mount's root. Without mounts below the start folder, costs nothing.
  bool RecordMountIdentity(WalkFolder& folder, NativeHandle dir) const;

  // Whether a mount's root, its identity recorded, is not to be entered: it
  // repeats an ancestor, or it is a trash or its "files" or "info" (whose
  // inode in its parent's listing is that of the folder under the mount, so
  // IsTrash missed it): a bind mount of one, or a file system mounted there.
  bool IsLoopOrTrash(const WalkFolder& mountRoot) const;

 private:
  enum class Phase { Learning, Frozen };
  bool Learn(const std::string& start, WalkFolder& root);

  Phase phase_ = Phase::Learning;
  // Paths below the start folder, without the trailing '/'.
  std::unordered_set<std::string> mountPoints_;
  std::unordered_set<std::string> mountAncestors_;
  std::size_t maxMountDepth_ = 0;  // no folder deeper than this is on the way to a mount
  bool IsKnownTrash(FileIdentity identity) const;

  // The trash folders known by identity: the home trash and, on the file
  // systems mounted below the start folder (or at it), every top trash; each
  // with its "files" and "info". A handful, so a look is a short scan.
  std::vector<FileIdentity> trashes_;
};

}  // namespace quillfen
