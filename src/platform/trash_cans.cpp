/*
 * Chooses the trash directory for each file and opens it on first use. MoveIn compares the file's
 * device with that of the home trash: on a match it tries Home, otherwise, or when that move
 * answers EXDEV, it asks Top for a trash at the file's mount point. Both remember their outcome,
 * failures included, so a trash that could not be opened is not tried again for every file. EXDEV
 * is also the answer when no trash can be had.
 */
#include "platform/trash_cans.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mount_points.h"

namespace quillfen {
namespace {

// O_NOFOLLOW with O_DIRECTORY makes the open fail when the last name is a link, so a link in place
// of a trash folder is refused.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

std::string HomeTrashPath() {
  // A relative XDG_DATA_HOME is invalid and ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    return std::string(data) + "/Trash";
  }
  std::string home = HomeFolder();
  if (home.back() != '/') home += '/';
  return home + ".local/share/Trash";
}

// The device a folder at `path` has, or would have if made now: that of the
// nearest folder on the way that exists.
std::optional<dev_t> DeviceAt(std::string path) {
  // Climbs one name at a time while the path is missing: "/home/a/.local/share/Trash" is tried,
  // then "/home/a/.local/share", at the latest ending at "/". An error other than ENOENT leaves
  // the device unknown.
  for (;;) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_dev;
    if (errno != ENOENT) return std::nullopt;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::nullopt;
    path.resize(slash == 0 ? 1 : slash);
  }
}

// mkdir -p with 0700 for every folder it makes.
bool MakeFolders(const std::string& path) {
  // The search starts at 1 to skip the leading '/': "/a/b" makes "/a", then, with no slash left,
  // the whole path. Folders that exist keep their mode.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// The "files" and "info" folders of the trash directory `trash`, made if missing.
std::unique_ptr<TrashCan> OpenTrash(int trash, std::string topdir) {
  FileHandle folders[2];
  const char* names[2] = {"files", "info"};
  for (int i = 0; i < 2; ++i) {
    // An existing name is accepted here; the open below then fails unless it is a real folder.
    if (::mkdirat(trash, names[i], 0700) != 0 && errno != EEXIST) return nullptr;
    folders[i] = FileHandle::Adopt(::openat(trash, names[i], kFolderFlags));
    if (!folders[i].ok()) return nullptr;
  }
  return std::make_unique<TrashCan>(std::move(folders[0]), std::move(folders[1]), std::move(topdir));
}

// $topdir/.Trash/$uid, if .Trash is a folder (not a link) with the sticky bit.
FileHandle SharedTrash(int top, const std::string& uid) {
  const FileHandle shared = FileHandle::Adopt(::openat(top, ".Trash", kFolderFlags));
  struct stat st;
  if (!shared.ok() || ::fstat(shared.fd(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_ISVTX) == 0) {
    return {};
  }
  if (::mkdirat(shared.fd(), uid.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return FileHandle::Adopt(::openat(shared.fd(), uid.c_str(), kFolderFlags));
}

// $topdir/.Trash-$uid, made if missing.
FileHandle OwnTrash(int top, const std::string& uid) {
  const std::string name = ".Trash-" + uid;
  if (::mkdirat(top, name.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return FileHandle::Adopt(::openat(top, name.c_str(), kFolderFlags));
}

bool Contains(const std::string& folder, std::string_view path) {
  // The character after the prefix must be '/': "/mnt/a" holds "/mnt/a/x", but neither "/mnt/ab/x"
  // nor "/mnt/a" itself.
  return folder == "/" ||
         (path.substr(0, folder.size()) == folder && path.size() > folder.size() && path[folder.size()] == '/');
}

}  // namespace

TrashCans::TrashCans() : homePath_(HomeTrashPath()) {}
TrashCans::~TrashCans() = default;

TrashCan* TrashCans::Home() {
  if (!homeTried_) {
    // Set before the attempt, so a failure is remembered too and later calls return null at once.
    homeTried_ = true;
    if (MakeFolders(homePath_)) {
      // The home trash may be a link the user made: followed.
      const FileHandle trash = FileHandle::Adopt(::open(homePath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (trash.ok()) home_ = OpenTrash(trash.fd(), std::string());
    }
  }
  return home_.get();
}

TrashCan* TrashCans::Top(dev_t device, std::string_view originalPath) {
  std::string topdir;
  // One device can be mounted at several places, so a known mount point serves only if the file's
  // path lies below it; otherwise the mount point is looked up and added.
  const auto [first, last] = topsOn_.equal_range(device);
  for (auto it = first; it != last && topdir.empty(); ++it) {
    if (Contains(it->second, originalPath)) topdir = it->second;
  }
  if (topdir.empty()) {
    std::optional<std::string> found = MountPointOf(originalPath);
    if (!found) return nullptr;
    topdir = std::move(*found);
    topsOn_.emplace(device, topdir);
  }
  const auto known = tops_.find(topdir);
  if (known != tops_.end()) return known->second.get();

  // This creates a null entry at once, so the early return below also leaves a remembered failure
  // for this mount point.
  std::unique_ptr<TrashCan>& can = tops_[topdir];
  const FileHandle top = FileHandle::Adopt(::open(topdir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  // A different device means the folder now at this path is not on the file's file system, and a
  // rename into it could not work.
  if (!top.ok() || ::fstat(top.fd(), &st) != 0 || st.st_dev != device) return nullptr;
  const std::string uid = std::to_string(::geteuid());
  if (const FileHandle shared = SharedTrash(top.fd(), uid); shared.ok()) can = OpenTrash(shared.fd(), topdir);
  // Reached without a shared trash, and also when its files or info folder could not be opened.
  if (!can) {
    if (const FileHandle own = OwnTrash(top.fd(), uid); own.ok()) can = OpenTrash(own.fd(), topdir);
  }
  return can.get();
}

int TrashCans::MoveIn(int parent, const std::string& name, FileIdentity identity, std::string_view originalPath) {
  if (!homeDevice_) homeDevice_ = DeviceAt(homePath_);
  // An unknown home device equals no device, so the file goes straight to the trash of its mount
  // point.
  if (homeDevice_ == identity.device) {
    TrashCan* home = Home();
    if (home == nullptr) return EXDEV;
    // EXDEV: the same file system mounted elsewhere too, where its top trash may serve.
    const int result = home->MoveIn(parent, name, identity, originalPath);
    if (result != EXDEV) return result;
  }
  TrashCan* top = Top(identity.device, originalPath);
  return top == nullptr ? EXDEV : top->MoveIn(parent, name, identity, originalPath);
}

}  // namespace quillfen
