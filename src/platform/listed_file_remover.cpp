#include "platform/listed_file_remover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/file_handle.h"
#include "platform/folder_place.h"
#include "platform/listed_file_check.h"
#include "platform/listed_path.h"
#include "platform/mount_points.h"
#include "platform/removal_journal.h"
#include "platform/removal_reasons.h"
#include "platform/rename_no_replace.h"
#include "platform/trash_directory.h"
#include "platform/trash_directory_paths.h"
#include "platform/trash_placement.h"
#include "platform/user_trash.h"

namespace quillfen {
namespace {

// A file is moved aside under a name of our own before it is deleted; a
// clash with a name already there is tried again under another.
constexpr int kAsideAttempts = 16;

std::string AsideName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char text[40];
  std::snprintf(text, sizeof text, ".quillfen-removing-%016llx", static_cast<unsigned long long>(random()));
  return text;
}

// `placement` with the stamp an undo checks its item against. It is read now,
// after the move: the move set the change time, and a reused inode number
// cannot give a later file this birth time, or this change time and size.
// An item that is not the moved file (only we write to our trash) or cannot
// be read keeps no stamp, and an undo leaves it in the trash.
std::shared_ptr<const TrashPlacement> Stamped(const TrashPlacement& placement, StatxCall statx) {
  auto stamped = std::make_shared<TrashPlacement>(placement);
  StampedFile item;
  if (placement.directory != nullptr &&
      ReadStampedFile(placement.directory->files(), placement.trashName.c_str(), item, statx) == 0 &&
      item.identity == placement.file && item.folder == placement.isFolder) {
    stamped->stamp = item.stamp;
  }
  return stamped;
}

}  // namespace

ListedFileRemover::ListedFileRemover(std::string startFolder, FileIdentity startIdentity, StatxCall statx)
    : startFolder_(std::move(startFolder)), startIdentity_(startIdentity), statx_(statx) {}

ListedFileRemover::~ListedFileRemover() = default;
ListedFileRemover::ListedFileRemover(ListedFileRemover&&) noexcept = default;
ListedFileRemover& ListedFileRemover::operator=(ListedFileRemover&&) noexcept = default;

void ListedFileRemover::SetBeforeLastStep(std::function<void()> hook) { beforeLastStep_ = std::move(hook); }
void ListedFileRemover::SetAfterLastStep(std::function<void()> hook) { afterLastStep_ = std::move(hook); }

const std::string& ListedFileRemover::StartRealPath() {
  if (!startRealPath_) startRealPath_ = HeldFolderPath(folders_->start(), startFolder_);
  return *startRealPath_;
}

void ListedFileRemover::UseJournal(std::string folder) { journalFolder_ = std::move(folder); }

RemovalResult ListedFileRemover::Announce(const std::vector<ListedFile>& upcoming, bool recycle) {
  if (journalFolder_.empty() || upcoming.empty()) return {};
  const std::string_view first = upcoming.front().path;
  if (const int error = OpenStartFolder(startFolder_, startIdentity_, folders_); error != 0) {
    return FailedRemoval(first, recycle, error, error == ESTALE ? kStartFolderChanged : nullptr);
  }
  if (!journal_) {
    const int error =
        RemovalJournal::Open(journalFolder_, recycle ? RemovalJournal::Mode::kTrash : RemovalJournal::Mode::kDelete,
                             StartRealPath(), startIdentity_, journal_);
    if (error != 0) return JournalFailure(first, recycle, journalFolder_, error);
  }
  // What is left of the last group was never tried (a pass stops at its
  // first failure); the new group follows on from it.
  nextIndex_ += announced_.size() - announcedNext_;
  announced_.clear();
  announcedNext_ = 0;
  journal_->BeginGroup(nextIndex_);
  for (std::size_t i = 0; i < upcoming.size(); ++i) {
    // A folder row's path ends in '/': its record names the folder.
    const std::string_view path = upcoming[i].path;
    const bool folder = path.ends_with('/');
    const std::optional<ListedPlace> place =
        SplitListedPath(startFolder_, folder ? path.substr(0, path.size() - 1) : path);
    // A path outside the start folder is refused by Remove and never moves.
    if (place) journal_->Add(nextIndex_ + i, place->relative, upcoming[i].facts.identity, folder);
    announced_.emplace_back(std::hash<std::string_view>()(upcoming[i].path), upcoming[i].facts.identity);
  }
  if (const int error = journal_->Commit(); error != 0) {
    announced_.clear();
    return JournalFailure(first, recycle, journal_->path(), error);
  }
  return {};
}

int ListedFileRemover::MoveAside(int parent, const std::string& name, std::string& aside) {
  if (journal_) {
    // The journal's name for it, which a recovery looks for after a kill.
    aside = journal_->AsideName(nextIndex_);
    return RenameNoReplace(parent, name.c_str(), parent, aside.c_str());
  }
  int error = EEXIST;
  for (int attempt = 0; attempt < kAsideAttempts && error == EEXIST; ++attempt) {
    aside = AsideName();
    error = RenameNoReplace(parent, name.c_str(), parent, aside.c_str());
  }
  return error;
}

void ListedFileRemover::PutBack(int parent, std::string_view folder, const std::string& aside, const std::string& name,
                                std::string& keptAs) {
  // Should the name have been taken meanwhile, the entry keeps the aside
  // name rather than replace anything, and the caller says where it is.
  if (RenameNoReplace(parent, aside.c_str(), parent, name.c_str()) != 0) {
    keptAs = StartRealPath() + std::string(folder) + (folder.empty() ? "" : "/") + aside;
  }
}

int ListedFileRemover::Delete(int parent, std::string_view folder, const std::string& name, FileIdentity identity,
                              std::string& keptAs) {
  // Unlinking by name after a look would remove whatever was swapped in
  // between. Moved aside under a name of our own, the entry is checked where
  // no one else would put anything, and only then unlinked.
  if (beforeLastStep_) beforeLastStep_();
  std::string aside;
  int error = MoveAside(parent, name, aside);
  if (error != 0) return error;
  if (afterLastStep_) afterLastStep_();
  struct stat st;
  if (::fstatat(parent, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsListedFile(st, identity)) {
    error = ESTALE;
  } else if (!FolderInPlace(folder, parent)) {
    error = ESTALE;  // its folder was moved out of the searched folder: the file there is not ours to remove
  } else if (::unlinkat(parent, aside.c_str(), 0) == 0) {
    return 0;
  } else {
    error = errno;
  }
  // Not the listed file, or it would not go: back under its own name.
  PutBack(parent, folder, aside, name, keptAs);
  return error;
}

RemovalResult ListedFileRemover::DeleteFolder(std::string_view path, int parent, const ListedPlace& place,
                                              FileIdentity identity) {
  struct stat st;
  if (::fstatat(parent, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return FailedRemoval(path, false, ChangedOnTheWay(errno));
  }
  if (!IsListedFolder(st, identity)) return FailedRemoval(path, false, ESTALE);
  // Another file system's mount, on the folder or below it, is refused
  // before anything moves: its files are not the folder's, and it stays.
  const std::string real = StartRealPath() + std::string(place.relative);
  struct stat parentSt;
  if (::fstat(parent, &parentSt) != 0 || parentSt.st_dev != st.st_dev || MountPointOf(real) == real) {
    return FailedRemoval(path, false, EBUSY, kIsMountPoint);
  }
  if (!MountPointsBelow(real).empty()) return FailedRemoval(path, false, EBUSY, kHoldsMount);
  // The search never reads the trash, so the row's size leaves out what the
  // user threw away there: that is never deleted along with the folder.
  if (!homeTrash_) homeTrash_ = CanonicalFolder(HomeTrashFolder());
  if (!homeTrash_->empty() && homeTrash_->starts_with(real + '/')) {
    return FailedRemoval(path, false, EINVAL, kHoldsTrash);
  }

  if (beforeLastStep_) beforeLastStep_();
  std::string aside;
  if (const int error = MoveAside(parent, place.name, aside); error != 0) {
    return FailedRemoval(path, false, ChangedOnTheWay(error));
  }
  if (afterLastStep_) afterLastStep_();
  // What moved must be the listed folder, still below the searched folder,
  // before anything inside it goes.
  std::string keptAs;
  FolderTreeOutcome tree;
  FileHandle folder;
  if (::fstatat(parent, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !IsListedFolder(st, identity) ||
      !(folder = FileHandle::OpenChild(parent, aside.c_str())).ok() || IdentityOf(folder.fd()) != identity ||
      !FolderInPlace(place.folder, parent)) {
    tree.error = ESTALE;
  } else {
    tree = RemoveFolderTree(folder.fd(), folderSteps_, unlinkInside_);
    folder = FileHandle();
    if (tree.error == 0) {
      const int gone = unlinkInside_ ? unlinkInside_(parent, aside.c_str(), AT_REMOVEDIR)
                                     : ::unlinkat(parent, aside.c_str(), AT_REMOVEDIR);
      if (gone == 0) return {};
      tree.error = errno;
    }
  }
  // Stopped or failed: the folder goes back with what is left inside.
  PutBack(parent, place.folder, aside, place.name, keptAs);
  RemovalResult result;
  if (tree.error == EXDEV) {
    result = FailedRemoval(path, false, EBUSY, kHoldsMount);
  } else if (tree.error == ECANCELED) {
    result = {ECANCELED, {}, nullptr};
  } else {
    // The file inside that failed is named; a folder that changed is named itself.
    std::string named(path);
    named += tree.failedPath;
    result = FailedRemoval(tree.failedPath.empty() ? path : std::string_view(named), false, tree.error);
  }
  if (!keptAs.empty()) {
    if (journal_) journal_->Keep();
    // Its own name was taken while it was aside: the user is told where it is, also after a stop.
    if (result.code == ECANCELED) result = FailedRemoval(path, false, ECANCELED, "已停止");
    result.error += "；資料夾的原名已被占用，它現在位於「" + keptAs + "」";
    result.code = ESTALE;
  }
  return result;
}

bool ListedFileRemover::FolderInPlace(std::string_view folder, int fd) {
  if (verifiedFolder_ && *verifiedFolder_ == folder) return true;
  if (!FolderStillInPlace(StartRealPath(), folder, fd)) return false;
  verifiedFolder_.emplace(folder);
  return true;
}

void ListedFileRemover::TakeBackFromTrash(const TrashPlacement& placement, int parent, const std::string& name,
                                          std::string& keptAs) {
  if (placement.directory->MoveOut(placement.trashName, {placement.file, placement.isFolder}, parent, name) != 0) {
    std::string where = placement.directory->path();
    if (!where.empty() && where.back() != '/') where += '/';
    keptAs = where + "files/" + placement.trashName;
  }
}

RemovalResult ListedFileRemover::Remove(std::string_view path, FileIdentity identity, bool recycle,
                                        std::optional<std::uint64_t> folderBytes) {
  if (journal_) {
    // Only what the journal holds, in its order.
    if (announcedNext_ >= announced_.size() ||
        announced_[announcedNext_].first != std::hash<std::string_view>()(path) ||
        announced_[announcedNext_].second != identity) {
      return FailedRemoval(path, recycle, EINVAL, kNotInJournal);
    }
  }
  RemovalResult result = RemoveListed(path, identity, recycle, folderBytes);
  if (journal_) {
    ++announcedNext_;
    ++nextIndex_;
  }
  return result;
}

RemovalResult ListedFileRemover::RemoveListed(std::string_view path, FileIdentity identity, bool recycle,
                                              std::optional<std::uint64_t> folderBytes) {
  // A folder row's path ends in '/': the entry is the folder before it, and
  // it is never treated as a file.
  const bool folderRow = path.ends_with('/');
  const std::optional<ListedPlace> place =
      SplitListedPath(startFolder_, folderRow ? path.substr(0, path.size() - 1) : path);
  if (!place) return FailedRemoval(path, recycle, EINVAL, kNotInStartFolder);

  if (const int error = OpenStartFolder(startFolder_, startIdentity_, folders_); error != 0) {
    return FailedRemoval(path, recycle, error, error == ESTALE ? kStartFolderChanged : nullptr);
  }
  const FolderChain::Opened parent = folders_->Open(place->folder);
  if (parent.fd < 0) {
    return FailedRemoval(path, recycle, ChangedOnTheWay(parent.error),
                         parent.error == EINVAL ? kNotInStartFolder : nullptr);
  }
  if (folderRow && !recycle) {
    RemovalResult result = DeleteFolder(path, parent.fd, *place, identity);
    if (result.code != 0) verifiedFolder_.reset();  // whatever failed, the next file's folder is checked again
    return result;
  }

  // A file reached under two paths is gone from the second once removed
  // from the first. The same path twice is the same row again: not found.
  const std::size_t pathHash = std::hash<std::string_view>()(path);
  std::string keptAs;
  const auto failure = [&](int error) {
    if (!keptAs.empty()) {
      if (journal_) journal_->Keep();
      return KeptFailure(path, recycle, keptAs);
    }
    const auto removed = removed_.find(identity);
    const bool elsewhere = removed != removed_.end() && removed->second != pathHash;
    return error == ENOENT && elsewhere ? RemovalResult{} : FailedRemoval(path, recycle, error);
  };
  RemovalResult result;
  int error = 0;
  if (recycle) {
    // A look before the info file is written; the move checks again what it took.
    struct stat st;
    if (::fstatat(parent.fd, place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return failure(ChangedOnTheWay(errno));
    }
    if (!IsListedItem(st, identity, folderRow)) return FailedRemoval(path, recycle, ESTALE);
    if (folderRow) {
      // Another file system's mount at the folder or below it stays where it
      // is, and so does the folder (a rename would take the mount along).
      struct stat above;
      if (::fstat(parent.fd, &above) != 0) return failure(errno);
      if (above.st_dev != st.st_dev) return FailedRemoval(path, recycle, EBUSY, kIsMountPoint);
      if (!MountPointsBelow(StartRealPath() + std::string(place->relative)).empty()) {
        return FailedRemoval(path, recycle, EBUSY, kHoldsMount);
      }
    }
    if (!trash_) trash_ = std::make_unique<UserTrash>();
    const auto seam = [this](TrashDirectory::Step step, const TrashDirectory& trash, const std::string& trashName) {
      if (step == TrashDirectory::Step::kAfterMove) {
        if (afterLastStep_) afterLastStep_();
        return;
      }
      // Noted before the move, so that a recovery after a kill knows where to look.
      if (journal_) journal_->NotePlacement(nextIndex_, trash.path(), trashName);
      if (beforeLastStep_) beforeLastStep_();
    };
    const TrashItem item{identity, folderRow, folderRow ? folderBytes : std::nullopt};
    error = trash_->MoveIn(parent.fd, place->name, item, StartRealPath() + std::string(place->relative),
                           &result.trashed, seam, &keptAs);
    // A folder cannot move into a folder of its own (here, the trash), nor
    // move while it is a mount point (one of the same file system, bound there).
    if (folderRow && (error == EINVAL || error == EBUSY)) {
      verifiedFolder_.reset();
      return FailedRemoval(path, recycle, error, error == EINVAL ? kHoldsTrash : kIsMountPoint);
    }
    if (error == 0 && result.trashed != nullptr && !FolderInPlace(place->folder, parent.fd)) {
      // Its folder was moved out of the searched folder: the file there is
      // not the listed path's any more, and its info file would lie.
      TakeBackFromTrash(*result.trashed, parent.fd, place->name, keptAs);
      result.trashed = nullptr;
      error = ESTALE;
    }
    if (error == 0 && result.trashed != nullptr) result.trashed = Stamped(*result.trashed, statx_);
  } else {
    // No look first: the move aside is the look, and a removal costs one
    // call more than a plain unlink, not two.
    error = ChangedOnTheWay(Delete(parent.fd, place->folder, place->name, identity, keptAs));
  }
  if (error != 0) {
    verifiedFolder_.reset();  // whatever failed, the next file's folder is checked again
    return failure(error);
  }
  removed_.insert_or_assign(identity, pathHash);
  return result;
}

}  // namespace quillfen
