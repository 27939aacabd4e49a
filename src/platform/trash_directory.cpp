#include "platform/trash_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

#include "platform/dir_reader.h"
#include "platform/directory_sizes.h"
#include "platform/listed_file_check.h"
#include "platform/rename_no_replace.h"
#include "platform/trash_info_format.h"
#include "platform/write_all.h"

namespace quillfen {
namespace {

// After this many taken suffixes in a row (left by an earlier run), a random
// one: counting on would make every later file pay for the same gap again.
constexpr int kCountedClashes = 32;
constexpr int kMostClashes = 64;

constexpr std::string_view kInfoSuffix = ".trashinfo";

}  // namespace

TrashDirectory::TrashDirectory(FileHandle files, FileHandle info, std::string topdir, std::string path,
                               FileHandle trash)
    : files_(std::move(files)),
      info_(std::move(info)),
      topdir_(std::move(topdir)),
      path_(std::move(path)),
      trash_(std::move(trash)) {}

const std::string& TrashDirectory::Today() {
  const std::time_t now = std::time(nullptr);
  if (now != dateFor_) {
    date_ = DeletionDate(now);
    dateFor_ = now;
  }
  return date_;
}

std::uint64_t TrashDirectory::NextAttempt(std::uint64_t attempt, int clashes) {
  if (clashes < kCountedClashes) return attempt + 1;
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return (random() >> 2) + (std::uint64_t{1} << 32);
}

int TrashDirectory::PutBack(int parent, const std::string& name, const std::string& trashName) {
  return RenameNoReplace(files_.fd(), trashName.c_str(), parent, name.c_str());
}

void TrashDirectory::ClearOrphans() {
  const FileHandle info = FileHandle::Adopt(::openat(info_.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!info.ok()) return;
  DirListing listing;
  listing.Read(info.fd());  // what could be read is cleared; the rest waits for another run
  const std::time_t before = std::time(nullptr) - kOrphanAgeSeconds;
  for (const DirEntry entry : listing) {
    const std::string_view name = entry.name;
    if (name.size() <= kInfoSuffix.size() || !name.ends_with(kInfoSuffix)) continue;
    struct stat st;
    if (::fstatat(info.fd(), name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_mtime >= before) {
      continue;
    }
    const std::string item(name.substr(0, name.size() - kInfoSuffix.size()));
    if (::fstatat(files_.fd(), item.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) continue;
    ::unlinkat(info.fd(), name.data(), 0);
  }
}

int TrashDirectory::MoveIn(int parent, const std::string& name, const TrashItem& item, std::string_view originalPath,
                           std::string* movedAs, const MoveSeam& seam) {
  if (!orphansCleared_) {
    orphansCleared_ = true;
    ClearOrphans();
  }
  std::string_view recorded = originalPath;
  if (!topdir_.empty()) {
    // Below a top directory the path is recorded relative to it.
    const std::size_t skip = topdir_ == "/" ? 1 : topdir_.size() + 1;
    if (originalPath.size() <= skip || originalPath.substr(0, topdir_.size()) != topdir_ ||
        originalPath[skip - 1] != '/') {
      return EXDEV;
    }
    recorded = originalPath.substr(skip);
  }
  const std::string info = TrashInfoText(EscapedPath(recorded), Today());

  const auto known = nextAttempt_.find(name);
  std::uint64_t attempt = known == nextAttempt_.end() ? 0 : known->second;
  for (int clashes = 0;; ++clashes, attempt = NextAttempt(attempt, clashes)) {
    if (clashes > kMostClashes) return EEXIST;
    const std::string trashName = TrashName(name, attempt);
    const std::string infoName = trashName + std::string(kInfoSuffix);

    if (seam) {
      if (const int refused = seam(Step::kNamed, *this, trashName); refused != 0) return refused;
    }
    // The info file comes first and claims the name: two trashers never share one.
    const int fd = ::openat(info_.fd(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (seam) seam(Step::kInfoMade, *this, trashName);
    const bool written = WriteAll(fd, info);
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && seam) seam(Step::kBeforeMove, *this, trashName);
    if (error == 0) error = RenameNoReplace(parent, name.c_str(), files_.fd(), trashName.c_str());
    if (error != 0) {
      ::unlinkat(info_.fd(), infoName.c_str(), 0);
      if (error == EEXIST) continue;  // a stray item in files/ without its info
      return error;
    }
    if (attempt != 0 || known != nextAttempt_.end()) nextAttempt_[name] = attempt + 1;
    if (seam) seam(Step::kAfterMove, *this, trashName);

    // The entry may have been swapped between the caller's check and the
    // move: look at what was moved, and give back anything that is not the item.
    StampedFile moved;
    if (ReadStampedFile(files_.fd(), trashName.c_str(), moved) == 0 &&
        IsMovedListedItem(moved, item.identity, item.stamp, item.folder)) {
      struct stat st;
      if (movedAs != nullptr) *movedAs = trashName;
      if (item.folder && item.folderBytes && writeSizes_ && trash_.ok() &&
          ::fstatat(info_.fd(), infoName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A cache for trash clients: a line that cannot be written costs them a walk, never the move.
        AddDirectorySize(trash_.fd(), trashName, *item.folderBytes, st.st_mtime);
      }
      return 0;
    }
    if (PutBack(parent, name, trashName) == 0) {
      ::unlinkat(info_.fd(), infoName.c_str(), 0);
    } else if (movedAs != nullptr) {
      *movedAs = trashName;  // its name was taken again: it stays here, and the caller says where
    }
    return ESTALE;
  }
}

bool TrashDirectory::ClearLeftInfo(const std::string& trashName, bool folder) const {
  struct stat st;
  if (::fstatat(files_.fd(), trashName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
  ::unlinkat(info_.fd(), (trashName + std::string(kInfoSuffix)).c_str(), 0);
  if (folder && trash_.ok()) DropDirectorySize(trash_.fd(), trashName);
  return true;
}

int TrashDirectory::MoveOut(const std::string& trashName, const TrashItem& item, int folder,
                            const std::string& name) const {
  StampedFile trashed;
  if (const int error = ReadStampedFile(files_.fd(), trashName.c_str(), trashed); error != 0) return error;
  // The name now holds something else trashed since.
  if (!IsMovedListedItem(trashed, item.identity, item.stamp, item.folder)) return ENOENT;
  struct stat st;
  if (const int error = RenameNoReplace(files_.fd(), trashName.c_str(), folder, name.c_str()); error != 0) {
    // ENOENT with the item still here: the folder was removed while open.
    if (error == ENOENT && ::fstatat(files_.fd(), trashName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return ESTALE;
    // EXDEV: the folder is now reached through another mount than the trash.
    return error == EXDEV ? ESTALE : error;
  }
  // The file is back; an info file that cannot be removed now is cleared as an orphan later.
  ::unlinkat(info_.fd(), (trashName + std::string(kInfoSuffix)).c_str(), 0);
  if (item.folder && trash_.ok()) DropDirectorySize(trash_.fd(), trashName);
  return 0;
}

}  // namespace quillfen
