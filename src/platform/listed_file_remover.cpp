#include "platform/listed_file_remover.h"

#include <fcntl.h>
#include <sys/stat.h>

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
  return {};
}

RemovalResult ListedFileRemover::Announce(const std::vector<ListedFile>& upcoming, bool recycle) {
  if (!announced_.Kept() || upcoming.empty()) return {};
  const RemovalAction action = recycle ? RemovalAction::kTrash : RemovalAction::kDelete;
  if (RemovalError error = OpenStart(action, upcoming.front().path); error.failed()) return {.error = std::move(error)};
  return {.error = announced_.Announce(startFolder_, place_->startPath(), startIdentity_, upcoming, recycle)};
}

RemovalResult ListedFileRemover::Remove(std::string_view path, FileIdentity identity, bool recycle,
                                        std::optional<std::uint64_t> folderBytes) {
  // Only what the journal holds, in its order.
  if (!announced_.Allows(path, identity)) {
    return {.error =
                ErrorOf(recycle ? RemovalAction::kTrash : RemovalAction::kDelete, path, RemovalCause::kNotInJournal)};
  }
  RemovalResult result = RemoveListed(path, identity, recycle, folderBytes);
  announced_.Passed();
  return result;
}

RemovalError ListedFileRemover::DeleteFolder(const RemovalSite& site, std::string_view path, int parent,
                                             const ListedPlace& place, FileIdentity identity) {
  struct stat st;
  if (::fstatat(parent, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return ErrorOf(RemovalAction::kDelete, path, ChangedOnTheWay(errno));
  }
  if (!IsListedFolder(st, identity)) return ErrorOf(RemovalAction::kDelete, path, RemovalCause::kNotListedFile);
  const std::string real = place_->startPath() + std::string(place.relative);
  if (RemovalError refused = refusal_.Check(RemovalAction::kDelete, path, parent, st, real); refused.failed()) {
    return refused;
  }
  return DeleteFolderRow(site, path, parent, place, identity, folderSteps_);
}

RemovalResult ListedFileRemover::RemoveListed(std::string_view path, FileIdentity identity, bool recycle,
                                              std::optional<std::uint64_t> folderBytes) {
  const RemovalAction action = recycle ? RemovalAction::kTrash : RemovalAction::kDelete;
  // A folder row's path ends in '/': the entry is the folder before it, and
  // it is never treated as a file.
  const bool folderRow = path.ends_with('/');
  const std::optional<ListedPlace> place =
      SplitListedPath(startFolder_, folderRow ? path.substr(0, path.size() - 1) : path);
  if (!place) return {.error = ErrorOf(action, path, RemovalCause::kNotInStartFolder)};

  if (RemovalError error = OpenStart(action, path); error.failed()) return {.error = std::move(error)};
  const FolderChain::Opened parent = folders_->Open(place->folder);
  if (parent.fd < 0) {
    return {.error = parent.error == EINVAL ? ErrorOf(action, path, RemovalCause::kNotInStartFolder)
                                            : ErrorOf(action, path, ChangedOnTheWay(parent.error))};
  }
  const RemovalSite site{
      .journal = announced_.journal(), .index = announced_.index(), .place = *place_, .seams = *seams_};
  if (folderRow && !recycle) {
    RemovalResult result{.error = DeleteFolder(site, path, parent.fd, *place, identity)};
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
    // A look before the info file is written; the move checks again what it took.
    struct stat st;
    if (::fstatat(parent.fd, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return failure(ErrorOf(action, path, ChangedOnTheWay(errno)));
    }
    if (!IsListedItem(st, identity, folderRow)) return {.error = ErrorOf(action, path, RemovalCause::kNotListedFile)};
    if (folderRow) {
      const std::string real = place_->startPath() + std::string(place->relative);
      if (RemovalError refused = refusal_.Check(action, path, parent.fd, st, real); refused.failed()) {
        return {.error = std::move(refused)};
      }
    }
    if (!trash_) trash_ = std::make_unique<UserTrash>();
    const TrashItem item{
        .identity = identity, .folder = folderRow, .folderBytes = folderRow ? folderBytes : std::nullopt};
    const TrashMoveOutcome moved = MoveToTrash(*trash_, site, parent.fd, *place, item, result.trashed, keptAs);
    // What the refusal could not see coming: a folder cannot move into a
    // folder of its own (a trash made inside it just now), nor move while it
    // is a mount point (one mounted since).
    const bool renameRefused =
        moved.cause == RemovalCause::kSystem && (moved.code == EINVAL || moved.code == EBUSY);
    if (folderRow && renameRefused) {
      place_->Forget();
      return {.error = ErrorOf(action, path,
                               moved.code == EINVAL ? RemovalCause::kHoldsTrash : RemovalCause::kIsMountPoint)};
    }
    if (moved.cause == RemovalCause::kSystem) {
      error = ErrorOf(action, path, moved.code);
    } else if (!moved.moved()) {
      error = ErrorOf(action, path, moved.cause);
    }
  } else if (const int deleted = DeleteAside(site, parent.fd, place->folder, place->name, identity, keptAs);
             deleted != 0) {
    // No look first: the move aside is the look, and a removal costs one
    // call more than a plain unlink, not two.
    error = ErrorOf(action, path, ChangedOnTheWay(deleted));
  }
  if (error.failed()) {
    place_->Forget();  // whatever failed, the next file's folder is checked again
    return failure(std::move(error));
  }
  removed_.insert_or_assign(identity, pathHash);
  return result;
}

}  // namespace quillfen
