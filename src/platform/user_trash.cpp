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

// What a trash folder must be besides ours: any mode (the "files" and "info"
// of $topdir/.Trash/$uid, whose parent closes them), 0700 already (a top
// directory's own), or 0700 made so where it is not (the home trash's, which
// other tools make with their own modes).
enum class Privacy { Any, Private, MadePrivate };

// Whether the open folder is a folder owned by our effective user and, unless
// `privacy` is Any, with mode 0700 exactly.
bool IsOurs(int folder, Privacy privacy) {
  struct stat st;
  return ::fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (privacy == Privacy::Any || (st.st_mode & 07777) == 0700);
}

// Sets mode 0700 on the folder open as `folder` (an O_PATH handle, which
// fchmod refuses): through a handle reopened from it, or, where we may not
// read the folder, through its handle's link in /proc. Never by its path,
// which may lead elsewhere by now.
bool MakePrivate(int folder) {
  const FileHandle readable = FileHandle::Adopt(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.ok()) return ::fchmod(readable.fd(), 0700) == 0;
  return ::chmod(("/proc/self/fd/" + std::to_string(folder)).c_str(), 0700) == 0;
}

// Whether the open folder is ours and, as `privacy` asks, private, made so
// first where that is allowed.
bool IsOursAs(int folder, Privacy privacy) {
  if (IsOurs(folder, privacy)) return true;
  if (privacy != Privacy::MadePrivate || !IsOurs(folder, Privacy::Any)) return false;
  return MakePrivate(folder) && IsOurs(folder, privacy);
}

// The folder `name` of `parent`, made with mode 0700 if missing and opened
// without following a link. On failure `cause` says why: `notOurs` when what
// is there is not our folder (a link, a file, another user's or an open
// folder that cannot be closed), kNoTrash when it cannot be made or opened.
FileHandle OurFolder(int parent, const char* name, Privacy privacy, RemovalCause notOurs, RemovalCause& cause) {
  if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
    cause = RemovalCause::kNoTrash;
    return {};
  }
  FileHandle folder = FileHandle::Adopt(::openat(parent, name, kFolderFlags));
  if (!folder.ok()) {
    cause = errno == ELOOP || errno == ENOTDIR ? notOurs : RemovalCause::kNoTrash;
    return {};
  }
  if (!IsOursAs(folder.fd(), privacy)) {
    cause = notOurs;
    return {};
  }
  return folder;
}

// The "files" and "info" folders of the trash directory `trash`, made if
// missing; each must be ours and as private as `privacy` asks.
std::shared_ptr<TrashDirectory> OpenTrash(int trash, std::string topdir, std::string path, Privacy privacy,
                                          RemovalCause notOurs, RemovalCause& cause) {
  FileHandle folders[2];
  const char* names[2] = {"files", "info"};
  for (int i = 0; i < 2; ++i) {
    folders[i] = OurFolder(trash, names[i], privacy, notOurs, cause);
    if (!folders[i].ok()) return nullptr;
  }
  return std::make_shared<TrashDirectory>(std::move(folders[0]), std::move(folders[1]), std::move(topdir),
                                          std::move(path), FileHandle::Adopt(::fcntl(trash, F_DUPFD_CLOEXEC, 0)));
}

std::string JoinedPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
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
      // Its parts are checked, and made private, here: once, before the first move into it.
      if (trash.ok()) {
        home_->directory = OpenTrash(trash.fd(), std::string(), homePath_, Privacy::MadePrivate,
                                     RemovalCause::kHomeTrashNotPrivate, home_->cause);
        if (home_->directory) home_->directory->WriteFolderSizes();
      }
    }
  }
  return *home_;
}

const UserTrash::Directory& UserTrash::Top(std::uint64_t device, std::string_view originalPath) {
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
    if (const FileHandle mine =
            OurFolder(shared.fd(), uid.c_str(), Privacy::Private, RemovalCause::kTrashNotPrivate, found.cause);
        mine.ok()) {
      found.directory = OpenTrash(mine.fd(), topdir, JoinedPath(topdir, ".Trash/" + uid), Privacy::Any,
                                  RemovalCause::kTrashNotPrivate, found.cause);
    }
    if (found.directory || found.cause != RemovalCause::kNoTrash) return found;
  }
  const std::string own = ".Trash-" + uid;
  if (const FileHandle mine =
          OurFolder(top.fd(), own.c_str(), Privacy::Private, RemovalCause::kTrashNotPrivate, found.cause);
      mine.ok()) {
    found.directory = OpenTrash(mine.fd(), topdir, JoinedPath(topdir, own), Privacy::Private,
                                RemovalCause::kTrashNotPrivate, found.cause);
  }
  return found;
}

TrashMoveOutcome UserTrash::MoveIn(int parent, const std::string& name, const TrashItem& item, std::string_view originalPath,
                      std::shared_ptr<const TrashPlacement>* placed, const TrashDirectory::MoveSeam& seam,
                      std::string* keptAs) {
  const FileIdentity identity = item.identity;
  // The folder as it is while the file leaves it: an undo puts the file back only into this one.
  const FileIdentity folder = placed != nullptr ? IdentityOf(parent).value_or(FileIdentity{}) : FileIdentity{};
  std::string trashName;
  // The trash directory's own errno values: ESTALE (not the item), EXDEV (another file system).
  const auto moveInto = [&](const Directory& trash) -> int {
    if (!trash.directory) return EXDEV;
    const int result = trash.directory->MoveIn(parent, name, item, originalPath, &trashName, seam);
    if (result == ESTALE && !trashName.empty() && keptAs != nullptr) {
      *keptAs = JoinedPath(JoinedPath(trash.directory->path(), "files"), trashName);
    }
    if (result == 0 && placed != nullptr) {
      *placed = std::make_shared<const TrashPlacement>(
          TrashPlacement{trash.directory, trashName, identity, folder, item.folder});
    }
    return result;
  };
  const auto outcome = [](const Directory& trash, int result) -> TrashMoveOutcome {
    if (result == 0) return {};
    if (result == ESTALE) return {.cause = RemovalCause::kNotListedFile, .code = 0};
    if (result == EXDEV) return {.cause = trash.directory ? RemovalCause::kNoTrash : trash.cause, .code = 0};
    return {.cause = RemovalCause::kSystem, .code = result};
  };
  if (!homeDevice_) homeDevice_ = DeviceAt(homePath_);
  if (homeDevice_ == identity.device) {
    // EXDEV: the same file system mounted elsewhere too, where its top trash may serve.
    const Directory& home = Home();
    const int result = moveInto(home);
    if (result != EXDEV || home.directory == nullptr) return outcome(home, result);
  }
  const Directory& top = Top(identity.device, originalPath);
  return outcome(top, moveInto(top));
}

std::shared_ptr<TrashDirectory> OpenTrashDirectory(const std::string& path) {
  // Followed when a link, as the home trash is where the user made it one.
  const FileHandle trash = FileHandle::Adopt(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!trash.ok()) return nullptr;
  FileHandle files = FileHandle::Adopt(::openat(trash.fd(), "files", kFolderFlags));
  FileHandle info = FileHandle::Adopt(::openat(trash.fd(), "info", kFolderFlags));
  if (!files.ok() || !info.ok() || !IsOurs(files.fd(), Privacy::Any) || !IsOurs(info.fd(), Privacy::Any)) {
    return nullptr;
  }
  FileHandle folder = FileHandle::Adopt(::fcntl(trash.fd(), F_DUPFD_CLOEXEC, 0));
  return std::make_shared<TrashDirectory>(std::move(files), std::move(info), std::string(), path, std::move(folder));
}

}  // namespace quillfen
