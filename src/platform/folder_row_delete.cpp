#include "platform/folder_row_delete.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/aside_delete.h"
#include "platform/file_handle.h"
#include "platform/listed_file_check.h"
#include "platform/mount_points.h"
#include "platform/removal_journal.h"

namespace quillfen {

RemovalError DeleteFolderRow(const RemovalSite& site, std::string_view path, int parent, const ListedPlace& place,
                             FileIdentity identity, ListedStamp stamp, const FolderRemovalSteps& steps) {
  if (site.seams.beforeLastStep) site.seams.beforeLastStep();
  std::string aside;
  if (const int error = MoveAside(site, parent, place.name, aside); error != 0) {
    // A mount point does not move: one made on it since the refusal looked.
    if (error == EBUSY) return ErrorOf(RemovalAction::kDelete, path, RemovalCause::kIsMountPoint);
    return ErrorOf(RemovalAction::kDelete, path, ChangedOnTheWay(error));
  }
  if (site.seams.afterLastStep) site.seams.afterLastStep();
  // What moved must be the listed folder, still below the searched folder,
  // before anything inside it goes.
  FolderTreeOutcome tree;
  FileHandle folder;
  StampedFile moved;
  const bool listed = ReadStampedFile(parent, aside.c_str(), moved, site.seams.statx) == 0 &&
                      IsMovedListedItem(moved, identity, stamp, true);
  if (listed && !(folder = FileHandle::OpenChild(parent, aside.c_str())).ok() && errno != ELOOP && errno != ENOTDIR &&
      errno != ENOENT) {
    // The listed folder, which cannot be opened (no permission, say): that
    // is the reason, not a change.
    tree.cause = RemovalCause::kSystem;
    tree.code = errno;
  } else if (!listed || !folder.ok() || IdentityOf(folder.fd()) != identity ||
             !site.place.InPlace(place.folder, parent)) {
    tree.cause = RemovalCause::kNotListedFile;
  } else if (MountIdOf(folder.fd()) != MountIdOf(parent)) {
    tree.cause = RemovalCause::kMountMet;  // something was mounted on it since it moved aside
  } else {
    // Before each entry inside goes: the folder is still in its place, and
    // still under the aside name it took.
    const InPlaceFunction inPlace = [&site, &place, &aside, parent, identity, stamp] {
      StampedFile now;
      return ReadStampedFile(parent, aside.c_str(), now, site.seams.statx) == 0 &&
             IsMovedListedItem(now, identity, stamp, true) && site.place.InPlace(place.folder, parent);
    };
    tree = RemoveFolderTree(folder.fd(), steps, site.seams.unlinkInside, inPlace);
    folder = FileHandle();
    if (tree.cause == RemovalCause::kNone) {
      const int gone = site.seams.unlinkInside ? site.seams.unlinkInside(parent, aside.c_str(), AT_REMOVEDIR)
                                               : ::unlinkat(parent, aside.c_str(), AT_REMOVEDIR);
      if (gone == 0) return {};
      tree.cause = RemovalCause::kSystem;
      tree.code = errno;
    }
  }
  // Stopped or failed: the folder goes back with what is left inside.
  const std::string keptAs = PutBack(site, parent, place.folder, aside, place.name);
  RemovalError error;
  if (tree.cause == RemovalCause::kHoldsMount || tree.cause == RemovalCause::kStopped) {
    error = ErrorOf(RemovalAction::kDelete, path, tree.cause);
  } else if (tree.cause == RemovalCause::kMountMet) {
    // The mount point is named: the folder itself when the mount is on it.
    error = ErrorOf(RemovalAction::kDelete, std::string(path) + tree.failedPath, tree.cause);
  } else if (tree.cause == RemovalCause::kSystem) {
    // The file inside that failed is named; a folder that changed is named itself.
    error = ErrorOf(RemovalAction::kDelete, std::string(path) + tree.failedPath, tree.code);
  } else {
    error = ErrorOf(RemovalAction::kDelete, std::string(path) + tree.failedPath, tree.cause);
  }
  if (!keptAs.empty()) {
    // Its own name was taken while it was aside: the user is told where it
    // is, also after a stop, and a recovery looks for it there.
    if (site.journal != nullptr) site.journal->Keep();
    error.keptAs = keptAs;
  }
  return error;
}

}  // namespace quillfen
