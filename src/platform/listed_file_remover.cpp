#include "platform/listed_file_remover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/listed_file_check.h"
#include "platform/listed_path.h"
#include "platform/removal_reasons.h"
#include "platform/rename_no_replace.h"
#include "platform/trash_directory.h"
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
      item.identity == placement.file && !item.folder) {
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

const std::string& ListedFileRemover::StartRealPath() {
  if (!startRealPath_) {
    // Where the open start folder is now, as the kernel names it.
    const std::string link = "/proc/self/fd/" + std::to_string(folders_->start());
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n > 0 && static_cast<std::size_t>(n) < path.size() && path[0] == '/') {
      path.resize(static_cast<std::size_t>(n));
    } else {
      char* real = ::realpath(startFolder_.c_str(), nullptr);
      path = real != nullptr ? real : startFolder_;
      std::free(real);
    }
    if (path.back() != '/') path += '/';
    startRealPath_ = std::move(path);
  }
  return *startRealPath_;
}

int ListedFileRemover::Delete(int parent, const std::string& name, FileIdentity identity) {
  // Unlinking by name after a look would remove whatever was swapped in
  // between. Moved aside under a name of our own, the entry is checked where
  // no one else would put anything, and only then unlinked.
  if (beforeLastStep_) beforeLastStep_();
  std::string aside;
  int error = EEXIST;
  for (int attempt = 0; attempt < kAsideAttempts && error == EEXIST; ++attempt) {
    aside = AsideName();
    error = RenameNoReplace(parent, name.c_str(), parent, aside.c_str());
  }
  if (error != 0) return error;
  struct stat st;
  if (::fstatat(parent, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsListedFile(st, identity)) {
    if (::unlinkat(parent, aside.c_str(), 0) == 0) return 0;
    error = errno;
  } else {
    error = ESTALE;
  }
  // Not the listed file, or it would not go: back under its own name. Should
  // that name have been taken meanwhile, it keeps the aside name rather than
  // replace anything.
  RenameNoReplace(parent, aside.c_str(), parent, name.c_str());
  return error;
}

RemovalResult ListedFileRemover::Remove(std::string_view path, FileIdentity identity, bool recycle) {
  const std::optional<ListedPlace> place = SplitListedPath(startFolder_, path);
  if (!place) return FailedRemoval(path, recycle, EINVAL, kNotInStartFolder);

  if (const int error = OpenStartFolder(startFolder_, startIdentity_, folders_); error != 0) {
    return FailedRemoval(path, recycle, error, error == ESTALE ? kStartFolderChanged : nullptr);
  }
  const FolderChain::Opened parent = folders_->Open(place->folder);
  if (parent.fd < 0) {
    return FailedRemoval(path, recycle, ChangedOnTheWay(parent.error),
                         parent.error == EINVAL ? kNotInStartFolder : nullptr);
  }

  // A file reached under two paths is gone from the second once removed
  // from the first. The same path twice is the same row again: not found.
  const std::size_t pathHash = std::hash<std::string_view>()(path);
  const auto failure = [&](int error) {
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
    if (!IsListedFile(st, identity)) return FailedRemoval(path, recycle, ESTALE);
    if (!trash_) trash_ = std::make_unique<UserTrash>();
    error = trash_->MoveIn(parent.fd, place->name, identity, StartRealPath() + std::string(place->relative),
                           &result.trashed, beforeLastStep_);
    if (error == 0 && result.trashed != nullptr) result.trashed = Stamped(*result.trashed, statx_);
  } else {
    // No look first: the move aside is the look, and a removal costs one
    // call more than a plain unlink, not two.
    error = ChangedOnTheWay(Delete(parent.fd, place->name, identity));
  }
  if (error != 0) return failure(error);
  removed_.insert_or_assign(identity, pathHash);
  return result;
}

}  // namespace quillfen
