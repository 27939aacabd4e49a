/*
 * Recognises trash folders in two ways. By path, it compares text alone with the home trash and
 * with names at the top of mount points. By identity, it opens the trashes it can reach and
 * gathers the device and inode of each trash, its "files" and its "info", so that a walk can know
 * them under another path. Both ways share one rule for names at the top of a file system.
 */
#include "platform/trash_directory_paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dir_reader.h"
#include "platform/file_handle.h"
#include "platform/home_folder.h"

namespace quillfen {
namespace {

void AddIdentity(const struct stat& st, std::vector<FileIdentity>& out) {
  const FileIdentity identity{.device = st.st_dev, .inode = st.st_ino};
  if (std::find(out.begin(), out.end(), identity) == out.end()) out.push_back(identity);
}

// The trash folder `name` of `parent` (followed if a link when `follow`)
// with its "files" and "info" (never followed).
void AddTrash(int parent, const char* name, bool follow, std::vector<FileIdentity>& out) {
  // O_PATH needs no read permission on the folder itself, so another user's trash can be
  // identified even where it cannot be listed.
  const FileHandle trash =
      FileHandle::Adopt(::openat(parent, name, O_PATH | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  struct stat st;
  if (!trash.ok() || ::fstat(trash.fd(), &st) != 0) return;
  AddIdentity(st, out);
  for (const char* part : {"files", "info"}) {
    if (::fstatat(trash.fd(), part, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) AddIdentity(st, out);
  }
}

bool AllDigits(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every trash at the top of the folder `top`, of any user.
void AddTopTrashes(const std::string& top, std::vector<FileIdentity>& out) {
  const FileHandle folder = FileHandle::Adopt(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.ok()) return;
  DirListing listing;
  listing.Read(folder.fd());  // what cannot be read is not known
  for (const DirEntry entry : listing) {
    if (!IsTopTrashName(entry.name)) continue;
    if (entry.name != ".Trash") {
      AddTrash(folder.fd(), entry.name.data(), false, out);
      continue;
    }
    // The shared ".Trash" is not added itself; only its all-digit subfolders count, one for each
    // user.
    const FileHandle shared =
        FileHandle::Adopt(::openat(folder.fd(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!shared.ok()) continue;
    DirListing users;
    users.Read(shared.fd());
    for (const DirEntry user : users) {
      if (AllDigits(user.name)) AddTrash(shared.fd(), user.name.data(), false, out);
    }
  }
}

}  // namespace

std::string HomeTrashFolder() {
  const std::string data = UserBaseFolder("XDG_DATA_HOME", ".local/share");
  // With no base folder known the result is "/.local/share/Trash", so it is never empty.
  return (data.empty() ? std::string("/.local/share") : data) + "/Trash";
}

bool IsTopTrashName(std::string_view name) {
  if (name == ".Trash") return true;
  constexpr std::string_view kPrefix = ".Trash-";
  if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return false;
  name.remove_prefix(kPrefix.size());
  return AllDigits(name);
}

bool LiesInTrash(std::string_view canonical, std::string_view homeTrash, const std::vector<std::string>& mountPoints) {
  // Both end with '/', so "/home/u/TrashOld/" does not match "/home/u/Trash/".
  if (!homeTrash.empty() && canonical.substr(0, homeTrash.size()) == homeTrash) return true;
  for (const std::string& point : mountPoints) {
    // For "/mnt" this is 5: "/mnt/.Trash-1000/files/" leaves ".Trash-1000/files/", whose first
    // part is a trash name, while "/mntx/" fails the test for '/' at index 4. "/" already ends in
    // its slash, hence 1.
    const std::size_t top = point == "/" ? 1 : point.size() + 1;  // where the path below the mount begins
    if (canonical.size() <= top || canonical.compare(0, point.size(), point) != 0 || canonical[top - 1] != '/') {
      continue;
    }
    const std::string_view below = canonical.substr(top);
    if (IsTopTrashName(below.substr(0, below.find('/')))) return true;
  }
  return false;
}

std::vector<FileIdentity> TrashFolderIdentities(const std::string& homeTrash, const std::vector<std::string>& tops) {
  std::vector<FileIdentity> identities;
  if (!homeTrash.empty()) AddTrash(AT_FDCWD, homeTrash.c_str(), true, identities);
  for (const std::string& top : tops) AddTopTrashes(top, identities);
  return identities;
}

}  // namespace quillfen
