#include "core/folders_not_entered.h"

#include <algorithm>
#include <vector>

#include "core/debug_check.h"
#include "core/walk_folder.h"
#include "platform/mount_points.h"
#include "platform/trash_directory_paths.h"

namespace quillfen {

// Mounts below the start folder are the only places where a folder can be
// one of its own ancestors; without any, no folder needs a stat of its own.
// They and the start folder, when it is a mount's root, are also the only
// places where a top trash can be met by its name, or a trash under another
// name (a bind mount of one). Trashes are known by their identity, which the
// walk has for every folder from its parent's listing, and for a mount's root
// from its own handle.
bool FoldersNotEntered::Prepare(const std::string& start, WalkFolder& root) {
  QUILLFEN_ASSERT(phase_ == Phase::Learning);
  const bool inTrash = Learn(start, root);
  phase_ = Phase::Frozen;
  return inTrash;
}

bool FoldersNotEntered::Learn(const std::string& start, WalkFolder& root) {
  const std::string homeTrash = CanonicalFolder(HomeTrashFolder());
  trashes_ = TrashFolderIdentities(homeTrash, {});
  // Under any path, a bind mount's too.
  if (IsKnownTrash(root.identity_)) return true;
  const std::string canonical = CanonicalFolder(start);
  if (canonical.empty()) return false;
  const std::vector<std::string> over = MountPointsOver(canonical);
  const std::string self = canonical.size() > 1 ? canonical.substr(0, canonical.size() - 1) : "/";
  root.mountTop_ = std::find(over.begin(), over.end(), self) != over.end();
  if (LiesInTrash(canonical, homeTrash, over)) return true;
  std::vector<std::string> mounted;
  if (root.mountTop_) mounted.push_back(self);
  for (const std::string& point : MountPointsBelow(canonical)) {
    mounted.push_back(canonical + point);
    mountPoints_.insert(point);
    maxMountDepth_ = std::max<std::size_t>(maxMountDepth_, std::count(point.begin(), point.end(), '/') + 1);
    for (std::size_t slash = point.find('/'); slash != std::string::npos; slash = point.find('/', slash + 1)) {
      mountAncestors_.insert(point.substr(0, slash));
    }
  }
  // Only a mount of part of a file system can be one of its trashes: those
  // file systems' top trashes are looked up where else they are mounted.
  for (const FileIdentity trash : TrashFolderIdentities({}, MountPointsOfPartlyMounted(mounted))) {
    if (!IsKnownTrash(trash)) trashes_.push_back(trash);
  }
  return root.mountTop_ && IsKnownTrash(root.identity_);
}

bool FoldersNotEntered::IsKnownTrash(FileIdentity identity) const {
  return std::find(trashes_.begin(), trashes_.end(), identity) != trashes_.end();
}

bool FoldersNotEntered::IsTrash(const WalkFolder& folder, const DirEntry& entry) const {
  QUILLFEN_ASSERT(phase_ == Phase::Frozen);
  return IsKnownTrash({.device = folder.identity_.device, .inode = entry.inode}) ||
         (folder.mountTop_ && IsTopTrashName(entry.name));
}

bool FoldersNotEntered::RecordMountIdentity(WalkFolder& folder, NativeHandle dir) const {
  QUILLFEN_ASSERT(phase_ == Phase::Frozen);
  if (mountPoints_.empty() || folder.depth_ == 0 || folder.depth_ > maxMountDepth_) return false;
  std::string relative;
  folder.AppendRelativePath(relative);
  relative.pop_back();
  const bool point = mountPoints_.count(relative) != 0;
  if (!point && mountAncestors_.count(relative) == 0) return false;
  if (const auto identity = IdentityOf(dir)) folder.identity_ = *identity;
  folder.mountTop_ = point;
  return point;
}

bool FoldersNotEntered::IsMountPoint(const WalkFolder& folder, const DirEntry& entry) const {
  QUILLFEN_ASSERT(phase_ == Phase::Frozen);
  if (mountPoints_.empty() || folder.depth_ >= maxMountDepth_) return false;
  std::string relative;
  folder.AppendRelativePath(relative);
  if (!relative.empty()) {
    relative.pop_back();
    if (mountAncestors_.count(relative) == 0) return false;
    relative += '/';
  }
  relative.append(entry.name);
  return mountPoints_.count(relative) != 0;
}

bool FoldersNotEntered::IsLoopOrTrash(const WalkFolder& mountRoot) const {
  QUILLFEN_ASSERT(phase_ == Phase::Frozen && mountRoot.mountTop_);
  if (IsKnownTrash(mountRoot.identity_)) return true;
  for (const WalkFolder* up = mountRoot.parent_; up != nullptr; up = up->parent_) {
    if (up->identity_ == mountRoot.identity_) return true;
  }
  return false;
}

}  // namespace quillfen
