#include "platform/folder_row_refusal.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/mount_points.h"
#include "platform/trash_directory_paths.h"

namespace quillfen {

RemovalError FolderRowRefusal::Check(RemovalAction action, std::string_view path, int parent, const struct stat& st,
                                     const std::string& realPath) {
  // A mount point by its device (another file system) and by the mount
  // table (its own file system bound there: the same device).
  struct stat above;
  if (::fstat(parent, &above) != 0) return ErrorOf(action, path, errno);
  if (above.st_dev != st.st_dev || MountPointOf(realPath) == realPath) {
    return ErrorOf(action, path, RemovalCause::kIsMountPoint);
  }
  if (!MountPointsBelow(realPath).empty()) return ErrorOf(action, path, RemovalCause::kHoldsMount);
  if (!homeTrash_) homeTrash_ = CanonicalFolder(HomeTrashFolder());
  if (!homeTrash_->empty() && homeTrash_->starts_with(realPath + '/')) {
    return ErrorOf(action, path, RemovalCause::kHoldsTrash);
  }
  return {};
}

}  // namespace quillfen
