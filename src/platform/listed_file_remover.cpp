#include "platform/listed_file_remover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/aside_delete.h"
#include "platform/folder_place.h"
#include "platform/folder_row_delete.h"
#include "platform/listed_file_check.h"
#include "platform/listed_path.h"
#include "platform/removal_journal.h"
#include "platform/removal_site.h"
#include "platform/remover_seams.h"
#include "platform/trash_move.h"
#include "platform/user_trash.h"

namespace quillfen {
namespace {

// Whether `name` in `parent` is the root of a mount (a file or a folder
// mounted there, of its own file system or another).
bool IsMountRoot(int parent, const char* name) {
  struct statx sx {};
  if (::statx(parent, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &sx) != 0) return false;
  if ((sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  struct stat above;  // an older kernel: another file system's at least
  return ::fstat(parent, &above) == 0 && makedev(sx.stx_dev_major, sx.stx_dev_minor) != above.st_dev;
}

// Whether the mount holding the open folder `fd` is read-only.
bool IsReadOnly(int fd) {
  struct statvfs vfs {};
  return ::fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

// A row found not to be the listed one, or refused as busy, because it is a
// mount point now is said to be one: nothing about the file changed.
RemovalError MountPointOrAsIs(RemovalError error, int parent, const std::string& name) {
  const bool mayBeMount =
      error.cause == RemovalCause::kNotListedFile || (error.cause == RemovalCause::kSystem && error.code == EBUSY);
  if (mayBeMount && IsMountRoot(parent, name.c_str()))
    return ErrorOf(error.action, error.path, RemovalCause::kIsMountPoint);
  return error;
}

}  // namespace

ListedFileRemover::ListedFileRemover(std::string startFolder, FileIdentity startIdentity)
    : ListedFileRemover(std::move(startFolder), startIdentity, RemoverSeams{}) {}

ListedFileRemover::ListedFileRemover(std::string startFolder, FileIdentity startIdentity, RemoverSeams seams)
    : startFolder_(std::move(startFolder)),
      startIdentity_(startIdentity),
      seams_(std::make_unique<const RemoverSeams>(std::move(seams))) {}

ListedFileRemover::~ListedFileRemover() = default;
ListedFileRemover::ListedFileRemover(ListedFileRemover&&) noexcept = default;
ListedFileRemover& ListedFileRemover::operator=(ListedFileRemover&&) noexcept = default;

void ListedFileRemover::UseJournal(std::string folder) {
  announced_ = AnnouncedRemovals(std::move(folder), seams_->journalOpened);
}

RemovalError ListedFileRemover::OpenStart(RemovalAction action, std::string_view path) {
  if (const int error = OpenStartFolder(startFolder_, startIdentity_, folders_); error != 0) {
    return error == ESTALE ? ErrorOf(action, path, RemovalCause::kStartFolderChanged) : ErrorOf(action, path, error);
  }
  if (!place_) place_.emplace(HeldFolderPath(folders_->start(), startFolder_));
  place_->Follow(*folders_);
  return {};
}

RemovalResult ListedFileRemover::Announce(const std::vector<ListedFile>& upcoming, bool recycle) {
  if (!announced_.Kept() || upcoming.empty()) return {};
  const RemovalAction action = recycle ? RemovalAction::kTrash : RemovalAction::kDelete;
  if (RemovalError error = OpenStart(action, upcoming.front().path); error.failed()) return {.error = std::move(error)};
  return {.error = announced_.Announce(startFolder_, place_->startPath(), startIdentity_, upcoming, recycle)};
}

RemovalResult ListedFileRemover::Remove(std::string_view path, FileIdentity identity, bool recycle,
                                        std::optional<std::uint64_t> folderBytes, ListedStamp stamp) {
  // Only what the journal holds, in its order.
  if (!announced_.Allows(path, identity)) {
    return {.error =
                ErrorOf(recycle ? RemovalAction::kTrash : RemovalAction::kDelete, path, RemovalCause::kNotInJournal)};
  }
  RemovalResult result = RemoveListed(path, identity, recycle, folderBytes, stamp);
  announced_.Passed();
  return result;
}

RemovalError ListedFileRemover::DeleteFolder(const RemovalSite& site, std::string_view path, int parent,
                                             const ListedPlace& place, FileIdentity identity, ListedStamp stamp) {
  // Its stamp is compared before it moves aside, which sets a change time.
  StampedFile file;
  if (const int error = ReadStampedFile(parent, place.name.c_str(), file, seams_->statx); error != 0) {
    return ErrorOf(RemovalAction::kDelete, path, ChangedOnTheWay(error));
  }
  if (!IsListedItem(file, identity, stamp, true)) {
    return MountPointOrAsIs(ErrorOf(RemovalAction::kDelete, path, RemovalCause::kNotListedFile), parent, place.name);
  }
  struct stat st;  // what the refusal reads
  if (::fstatat(parent, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return ErrorOf(RemovalAction::kDelete, path, ChangedOnTheWay(errno));
  }
  const std::string real = place_->startPath() + std::string(place.relative);
  if (RemovalError refused = refusal_.Check(RemovalAction::kDelete, path, parent, st, real); refused.failed()) {
    return refused;
  }
  return DeleteFolderRow(site, path, parent, place, identity, stamp, folderSteps_);
}

RemovalResult ListedFileRemover::RemoveListed(std::string_view path, FileIdentity identity, bool recycle,
                                              std::optional<std::uint64_t> folderBytes, ListedStamp stamp) {
  const RemovalAction action = recycle ? RemovalAction::kTrash : RemovalAction::kDelete;
  // A file with several links loses one to this pass before its other rows
  // come: that sets its change time, which then tells nothing, and such a
  // row is checked by its identity alone. (A birth time is still compared.)
  if (stamp.known() && !stamp.birth() && removed_.contains(identity)) stamp = {};
  // A folder row's path ends in '/': the entry is the folder before it, and
  // it is never treated as a file.
  const bool folderRow = path.ends_with('/');
  const std::optional<ListedPlace> place =
      SplitListedPath(startFolder_, folderRow ? path.substr(0, path.size() - 1) : path);
  if (!place) return {.error = ErrorOf(action, path, RemovalCause::kNotInStartFolder)};

  if (RemovalError error = OpenStart(action, path); error.failed()) return {.error = std::move(error)};
  const FolderChain::Opened parent = folders_->Open(place->folder);
  if (parent.fd < 0) {
    if (parent.error == EXDEV && !folders_->mountPoint().empty()) {
      // A mount made since the pass began: its mount point is named.
      return {.error = ErrorOf(action, startFolder_ + folders_->mountPoint() + '/', RemovalCause::kMountMet)};
    }
    return {.error = parent.error == EINVAL ? ErrorOf(action, path, RemovalCause::kNotInStartFolder)
                                            : ErrorOf(action, path, ChangedOnTheWay(parent.error))};
  }
  const RemovalSite site{
      .journal = announced_.journal(), .index = announced_.index(), .place = *place_, .seams = *seams_};
  if (folderRow && !recycle) {
    RemovalResult result{.error = DeleteFolder(site, path, parent.fd, *place, identity, stamp)};
    if (!result.ok()) place_->Forget();  // whatever failed, the next file's folder is checked again
    return result;
  }

  // A file reached under two paths is gone from the second once removed
  // from the first. The same path twice is the same row again: not found.
  const std::size_t pathHash = std::hash<std::string_view>()(path);
  std::string keptAs;
  const auto failure = [&](RemovalError error) -> RemovalResult {
    if (!keptAs.empty()) {
      if (site.journal != nullptr) site.journal->Keep();
      RemovalError kept = ErrorOf(action, path, RemovalCause::kKeptAs);
      kept.keptAs = std::move(keptAs);
      return {.error = std::move(kept)};
    }
    const auto removed = removed_.find(identity);
    const bool elsewhere = removed != removed_.end() && removed->second != pathHash;
    if (error.cause == RemovalCause::kSystem && error.code == ENOENT && elsewhere) return {};
    return {.error = std::move(error)};
  };
  RemovalResult result;
  RemovalError error;
  if (recycle) {
    // A look before the info file is written, and before the move sets a
    // change time; the move checks again what it took.
    StampedFile file;
    if (const int read = ReadStampedFile(parent.fd, place->name.c_str(), file, seams_->statx); read != 0) {
      return failure(ErrorOf(action, path, ChangedOnTheWay(read)));
    }
    if (!IsListedItem(file, identity, stamp, folderRow)) {
      return {.error = MountPointOrAsIs(ErrorOf(action, path, RemovalCause::kNotListedFile), parent.fd, place->name)};
    }
    if (folderRow) {
      struct stat st;  // what the refusal reads
      if (::fstatat(parent.fd, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return failure(ErrorOf(action, path, ChangedOnTheWay(errno)));
      }
      const std::string real = place_->startPath() + std::string(place->relative);
      if (RemovalError refused = refusal_.Check(action, path, parent.fd, st, real); refused.failed()) {
        return {.error = std::move(refused)};
      }
    }
    if (!trash_) trash_ = std::make_unique<UserTrash>();
    const TrashItem item{.identity = identity,
                         .stamp = stamp,
                         .folder = folderRow,
                         .folderBytes = folderRow ? folderBytes : std::nullopt};
    const TrashMoveOutcome moved = MoveToTrash(*trash_, site, parent.fd, *place, item, result.trashed, keptAs);
    // What the refusal could not see coming: a folder cannot move into a
    // folder of its own (a trash made inside it just now), nor move while it
    // is a mount point (one mounted since).
    const bool renameRefused = moved.cause == RemovalCause::kSystem && (moved.code == EINVAL || moved.code == EBUSY);
    if (folderRow && renameRefused) {
      place_->Forget();
      return {.error = ErrorOf(action, path,
                               moved.code == EINVAL ? RemovalCause::kHoldsTrash : RemovalCause::kIsMountPoint)};
    }
    if (moved.cause == RemovalCause::kSystem) {
      error = ErrorOf(action, path, moved.code);
    } else if (moved.cause == RemovalCause::kNoTrash && IsReadOnly(parent.fd)) {
      // No trash could be had because nothing on this mount can change.
      error = ErrorOf(action, path, EROFS);
    } else if (!moved.moved()) {
      error = ErrorOf(action, path, moved.cause);
    }
  } else if (const int deleted = DeleteAside(site, parent.fd, place->folder, place->name, identity, stamp, keptAs);
             deleted != 0) {
    // No look first: the move aside is the look, and a removal costs one
    // call more than a plain unlink, not two.
    error = ErrorOf(action, path, ChangedOnTheWay(deleted));
  }
  if (error.failed()) {
    place_->Forget();  // whatever failed, the next file's folder is checked again
    return failure(MountPointOrAsIs(std::move(error), parent.fd, place->name));
  }
  removed_.insert_or_assign(identity, pathHash);
  return result;
}

}  // namespace quillfen
