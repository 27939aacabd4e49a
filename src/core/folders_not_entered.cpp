#include "core/folders_not_entered.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/debug_check.h"
#include "core/walk_folder.h"
#include "platform/mount_points.h"
#include "platform/trash_directory_paths.h"

namespace quillfen {

// Mounts below the start folder are the only places where a folder can be
// one of its own ancestors; without any, no folder needs a stat of its own.
// They and the start folder, when it is a mount's root, are also the only
// places where a top trash can be met. The home trash is known by its
// identity, which the walk has for every folder from its parent's listing.
bool FoldersNotEntered::Prepare(const std::string& start, WalkFolder& root) {
  QUILLFEN_ASSERT(phase_ == Phase::Learning);
  const bool inTrash = Learn(start, root);
  phase_ = Phase::Frozen;
  return inTrash;
}

bool FoldersNotEntered::Learn(const std::string& start, WalkFolder& root) {
  const std::string homeTrash = CanonicalFolder(HomeTrashFolder());
  if (struct stat st{}; !homeTrash.empty() && ::stat(homeTrash.c_str(), &st) == 0) {
    homeTrash_ = FileIdentity{st.st_dev, st.st_ino};
    if (root.identity_ == homeTrash_) return true;  // under any path, a bind mount's too
  }
  const std::string canonical = CanonicalFolder(start);
  if (canonical.empty()) return false;
  const std::vector<std::string> over = MountPointsOver(canonical);
  const std::string_view self =
      canonical.size() > 1 ? std::string_view(canonical).substr(0, canonical.size() - 1) : "/";
  root.mountTop_ = std::find(over.begin(), over.end(), self) != over.end();
  if (LiesInTrash(canonical, homeTrash, over)) return true;
  for (const std::string& point : MountPointsBelow(canonical)) {
    mountPoints_.insert(point);
    maxMountDepth_ = std::max<std::size_t>(maxMountDepth_, std::count(point.begin(), point.end(), '/') + 1);
    for (std::size_t slash = point.find('/'); slash != std::string::npos; slash = point.find('/', slash + 1)) {
      mountAncestors_.insert(point.substr(0, slash));
    }
  }
  return false;
}

bool FoldersNotEntered::IsTrash(const WalkFolder& folder, const DirEntry& entry) const {
  QUILLFEN_ASSERT(phase_ == Phase::Frozen);
  return (entry.inode == homeTrash_.inode && folder.identity_.device == homeTrash_.device) ||
         (folder.mountTop_ && IsTopTrashName(entry.name));
}

bool FoldersNotEntered::RecordMountIdentity(WalkFolder& folder, int dir) const {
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

bool FoldersNotEntered::IsLoopOrTrash(const WalkFolder& mountRoot) const {
  QUILLFEN_ASSERT(phase_ == Phase::Frozen && mountRoot.mountTop_);
  if (mountRoot.identity_ == homeTrash_) return true;
  for (const WalkFolder* up = mountRoot.parent_; up != nullptr; up = up->parent_) {
    if (up->identity_ == mountRoot.identity_) return true;
  }
  return false;
}

}  // namespace quillfen
