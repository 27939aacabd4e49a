#include "platform/user_trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/folder_contains.h"
#include "platform/mount_points.h"
#include "platform/private_folders.h"
#include "platform/trash_directory_paths.h"

namespace quillfen {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The device a folder at `path` has, or would have if made now: that of the
// nearest folder on the way that exists.
std::optional<dev_t> DeviceAt(std::string path) {
  for (;;) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_dev;
    if (errno != ENOENT) return std::nullopt;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::nullopt;
    path.resize(slash == 0 ? 1 : slash);
  }
}

// Whether the open folder is ours: owned by our effective user and, when
// `private`, with mode 0700 exactly.
bool IsOurs(int folder, bool privateMode) {
  struct stat st;
  return ::fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (!privateMode || (st.st_mode & 07777) == 0700);
}

// The folder `name` of `parent`, made with mode 0700 if missing and opened
// without following a link. On failure `error` says why: EUSERS when what is
// there is not our folder (a link, a file, another user's or an open folder),
// EXDEV when it cannot be made or opened.
FileHandle OurFolder(int parent, const char* name, bool privateMode, int& error) {
  if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
    error = EXDEV;
    return {};
  }
  FileHandle folder = FileHandle::Adopt(::openat(parent, name, kFolderFlags));
  if (!folder.ok()) {
    error = errno == ELOOP || errno == ENOTDIR ? EUSERS : EXDEV;
    return {};
  }
  if (!IsOurs(folder.fd(), privateMode)) {
    error = EUSERS;
    return {};
  }
  return folder;
}

// The "files" and "info" folders of the trash directory `trash`, made if
// missing; each must be ours, and private when `privateParts` is set.
std::shared_ptr<TrashDirectory> OpenTrash(int trash, std::string topdir, bool privateParts, int& error) {
  FileHandle folders[2];
  const char* names[2] = {"files", "info"};
  for (int i = 0; i < 2; ++i) {
    folders[i] = OurFolder(trash, names[i], privateParts, error);
    if (!folders[i].ok()) return nullptr;
  }
  return std::make_shared<TrashDirectory>(std::move(folders[0]), std::move(folders[1]), std::move(topdir));
}

// $topdir/.Trash, if it is a folder (not a link) with the sticky bit.
FileHandle SharedTrash(int top) {
  FileHandle shared = FileHandle::Adopt(::openat(top, ".Trash", kFolderFlags));
  struct stat st;
  if (!shared.ok() || ::fstat(shared.fd(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_ISVTX) == 0) {
    return {};
  }
  return shared;
}

}  // namespace

UserTrash::UserTrash() : homePath_(HomeTrashFolder()) {}
UserTrash::~UserTrash() = default;

const UserTrash::Directory& UserTrash::Home() {
  if (!home_) {
    home_.emplace();
    if (MakePrivateFolders(homePath_)) {
      // The home trash may be a link the user made: followed.
      const FileHandle trash = FileHandle::Adopt(::open(homePath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (trash.ok()) home_->directory = OpenTrash(trash.fd(), std::string(), false, home_->error);
    }
  }
  return *home_;
}

const UserTrash::Directory& UserTrash::Top(dev_t device, std::string_view originalPath) {
  std::string topdir;
  const auto [first, last] = topsOn_.equal_range(device);
  for (auto it = first; it != last && topdir.empty(); ++it) {
    if (FolderContains(it->second, originalPath)) topdir = it->second;
  }
  if (topdir.empty()) {
    std::optional<std::string> found = MountPointOf(originalPath);
    if (!found) return none_;
    topdir = std::move(*found);
    topsOn_.emplace(device, topdir);
  }
  const auto known = tops_.find(topdir);
  if (known != tops_.end()) return known->second;

  Directory& found = tops_[topdir];
  const FileHandle top = FileHandle::Adopt(::open(topdir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!top.ok() || ::fstat(top.fd(), &st) != 0 || st.st_dev != device) return found;
  const std::string uid = std::to_string(::geteuid());
  // $topdir/.Trash/$uid first; where it cannot be made, $topdir/.Trash-$uid.
  // One that is there but not ours is final: the file stays.
  if (const FileHandle shared = SharedTrash(top.fd()); shared.ok()) {
    if (const FileHandle mine = OurFolder(shared.fd(), uid.c_str(), true, found.error); mine.ok()) {
      found.directory = OpenTrash(mine.fd(), topdir, false, found.error);
    }
    if (found.directory || found.error != EXDEV) return found;
  }
  const std::string own = ".Trash-" + uid;
  if (const FileHandle mine = OurFolder(top.fd(), own.c_str(), true, found.error); mine.ok()) {
    found.directory = OpenTrash(mine.fd(), topdir, true, found.error);
  }
  return found;
}

int UserTrash::MoveIn(int parent, const std::string& name, FileIdentity identity, std::string_view originalPath,
                      std::shared_ptr<const TrashPlacement>* placed, const std::function<void()>& beforeMove) {
  // The folder as it is while the file leaves it: an undo puts the file back only into this one.
  const FileIdentity folder = placed != nullptr ? IdentityOf(parent).value_or(FileIdentity{}) : FileIdentity{};
  std::string trashName;
  const auto moveInto = [&](const Directory& trash) {
    if (!trash.directory) return trash.error;
    const int result = trash.directory->MoveIn(parent, name, identity, originalPath, &trashName, beforeMove);
    if (result == 0 && placed != nullptr) {
      *placed = std::make_shared<const TrashPlacement>(TrashPlacement{trash.directory, trashName, identity, folder});
    }
    return result;
  };
  if (!homeDevice_) homeDevice_ = DeviceAt(homePath_);
  if (homeDevice_ == identity.device) {
    // EXDEV: the same file system mounted elsewhere too, where its top trash may serve.
    const int result = moveInto(Home());
    if (result != EXDEV || Home().directory == nullptr) return result;
  }
  return moveInto(Top(identity.device, originalPath));
}

}  // namespace quillfen
