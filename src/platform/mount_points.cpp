/*
 * Answers questions about mounts from the text of /proc/self/mountinfo, which is read afresh for
 * each call that needs it. One line parser hands the file system, root and mount point of each
 * mount to a callback, and the path queries are filters over it. The mount ID of a handle comes
 * from statx instead, and can be looked up in the list of IDs taken from the table.
 */
#include "platform/mount_points.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/folder_contains.h"

namespace quillfen {
namespace {

// Mount points are written with space, tab, newline and backslash as \ooo.
std::string Unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The first digit stops at 3 so that the value fits one byte: "\377" is 3*64 + 7*8 + 7 = 255.
    // For a space, "\040" gives 4*8 = 32. A backslash without three such digits after it is copied
    // as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' &&
        field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      // The loop's own step passes the fourth character.
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Calls `each` with the file system (its "major:minor"), the folder of it
// that is mounted (its "root") and the mount point of every mount in the
// table, in table order.
template <typename Each>
void ForEachMount(std::string_view mountInfo, Each each) {
  while (!mountInfo.empty()) {
    std::size_t eol = mountInfo.find('\n');
    if (eol == std::string_view::npos) eol = mountInfo.size();
    std::string_view line = mountInfo.substr(0, eol);
    // The last line may lack a newline, and then there is none to drop.
    mountInfo.remove_prefix(eol == mountInfo.size() ? eol : eol + 1);
    // Fields: mount id, parent id, major:minor, root, mount point, ...
    std::string_view fileSystem;
    std::string_view root;
    // Each round drops one field, so that the line then starts at the mount point. For "36 35 98:0
    // /sub /mnt rw", fileSystem is "98:0", root is "/sub" and "/mnt rw" is left. Both views point
    // into the table and stay escaped; only the mount point is unescaped.
    for (int skip = 0; skip < 4 && !line.empty(); ++skip) {
      const std::size_t space = line.find(' ');
      if (skip == 2) fileSystem = line.substr(0, space);
      if (skip == 3) root = line.substr(0, space);
      line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
    }
    const std::string mountPoint = Unescaped(line.substr(0, line.find(' ')));
    if (!mountPoint.empty()) each(fileSystem, root, mountPoint);
  }
}

// Calls `each` with every mount point of the table, in table order.
template <typename Each>
void ForEachMountPoint(std::string_view mountInfo, Each each) {
  ForEachMount(mountInfo, [&](std::string_view, std::string_view, const std::string& mountPoint) { each(mountPoint); });
}

std::string OwnMountTable() {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  if (!in) return {};
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<std::string> MountPointIn(std::string_view mountInfo, std::string_view path) {
  std::optional<std::string> best;
  ForEachMountPoint(mountInfo, [&](const std::string& mountPoint) {
    // The points that contain the path are nested in each other, so the longest is the nearest
    // one.
    if (FolderContains(mountPoint, path) && (!best || mountPoint.size() >= best->size())) best = mountPoint;
  });
  return best;
}

std::optional<std::string> MountPointOf(std::string_view path) {
  const std::string table = OwnMountTable();
  // An empty table stands for one that could not be read.
  if (table.empty()) return std::nullopt;
  return MountPointIn(table, path);
}

std::vector<std::string> MountPointsOver(std::string_view path) {
  std::vector<std::string> over;
  // The temporary table lives until the whole call ends, so the views into it stay valid in the
  // callback.
  ForEachMountPoint(OwnMountTable(), [&](const std::string& point) {
    if (FolderContains(point, path) && std::find(over.begin(), over.end(), point) == over.end()) over.push_back(point);
  });
  return over;
}

std::vector<std::string> MountPointsBelow(const std::string& folder) {
  std::vector<std::string> below;
  // The closing '/' keeps siblings out: below "/a" the prefix is "/a/", which "/a/b" matches and
  // "/ab" does not. The folder itself is shorter than the prefix and drops out too.
  const std::string prefix = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
  ForEachMountPoint(OwnMountTable(), [&](const std::string& point) {
    if (point.size() > prefix.size() && point.compare(0, prefix.size(), prefix) == 0) {
      below.push_back(point.substr(prefix.size()));
    }
  });
  return below;
}

std::vector<std::string> MountPointsOfPartlyMounted(const std::vector<std::string>& points) {
  std::vector<std::string> same;
  if (points.empty()) return same;
  // Both passes go over one reading of the table, so a mount made in between cannot make them
  // disagree. The first collects the file systems that show only a folder at one of the points,
  // the second every place where those are mounted.
  const std::string table = OwnMountTable();
  std::vector<std::string> fileSystems;
  ForEachMount(table, [&](std::string_view fileSystem, std::string_view root, const std::string& point) {
    // A root of "/" means the whole file system is mounted there.
    if (root != "/" && std::find(points.begin(), points.end(), point) != points.end()) {
      fileSystems.emplace_back(fileSystem);
    }
  });
  if (fileSystems.empty()) return same;
  ForEachMount(table, [&](std::string_view fileSystem, std::string_view, const std::string& point) {
    if (std::find(fileSystems.begin(), fileSystems.end(), fileSystem) != fileSystems.end() &&
        std::find(same.begin(), same.end(), point) == same.end()) {
      same.push_back(point);
    }
  });
  return same;
}

std::optional<std::uint64_t> MountIdOf(int fd) {
  struct statx sx {};
  // The empty path asks about the handle itself. A kernel that does not know the mount ID still
  // succeeds but leaves its bit out of the mask, so both are checked.
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0 ||
      (sx.stx_mask & STATX_MNT_ID) == 0) {
    return std::nullopt;
  }
  return sx.stx_mnt_id;
}

std::vector<std::uint64_t> MountIdsNow() {
  std::vector<std::uint64_t> ids;
  const std::string table = OwnMountTable();
  std::string_view rest(table);
  while (!rest.empty()) {
    std::uint64_t id = 0;
    // The number ends at the first character that is no digit, so "36 35 98:0" gives 36.
    if (std::from_chars(rest.data(), rest.data() + rest.size(), id).ec == std::errc()) ids.push_back(id);
    const std::size_t eol = rest.find('\n');
    rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string CanonicalFolder(const std::string& folder) {
  // realpath allocates the result with malloc, so it is released with free.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  if (!resolved) return {};
  std::string path(resolved.get());
  // The root is "/" already and must not become "//".
  if (path.back() != '/') path.push_back('/');
  return path;
}

}  // namespace quillfen
