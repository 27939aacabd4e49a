#include "platform/folder_tree_removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/dir_reader.h"
#include "platform/file_handle.h"
#include "platform/file_identity.h"
#include "platform/folder_chain.h"
#include "platform/mount_points.h"

namespace quillfen {
namespace {

// Levels whose handles stay open: every level a multiple of kStride deep, and
// the kStride deepest. Climbing back to a closed level reopens at most
// kStride levels from the held one above it, which the next kStride steps up
// then use: a constant cost per level, however deep the tree.
constexpr std::size_t kStride = 256;

// One folder on the way down: its handle (closed when far above the deepest
// level), what it is, its name in its parent, and the entries still to remove.
struct Level {
  FileHandle handle;
  FileIdentity identity;
  std::string name;
  std::vector<std::string> entries;
};

class TreeRemoval {
 public:
  TreeRemoval(int folder, const FolderRemovalSteps& steps, const UnlinkatFunction& unlinkat,
              const InPlaceFunction& inPlace)
      : root_(folder), steps_(steps), unlinkat_(unlinkat), inPlace_(inPlace) {}

  FolderTreeOutcome Run() {
    struct stat st;
    if (::fstat(root_, &st) != 0) return Failed(errno, {});
    device_ = st.st_dev;
    mount_ = MountIdOf(root_);
    levels_.push_back({.handle = FileHandle(), .identity = Identity(st), .name = {}, .entries = {}});
    if (const int error = ReadEntries(root_, levels_.back()); error != 0) return Failed(error, {});
    while (true) {
      const std::size_t depth = levels_.size() - 1;
      const int fd = Held(depth);
      if (fd < 0) return outcome_;
      Level& level = levels_.back();
      if (level.entries.empty()) {
        if (depth == 0) return outcome_;  // the folder itself is the caller's
        const std::string name = std::move(level.name);
        levels_.pop_back();
        const int parent = Held(depth - 1);
        if (parent < 0) return outcome_;
        if (!Reached()) return Ended(RemovalCause::kNotListedFile, name);
        if (Unlink(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return Failed(errno, name);
        continue;
      }
      const std::string name = std::move(level.entries.back());
      level.entries.pop_back();
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // gone meanwhile: nothing left to remove
        return Failed(errno, name);
      }
      if (!Reached()) return Ended(RemovalCause::kNotListedFile, name);
      if (S_ISDIR(st.st_mode)) {
        if (!Enter(fd, name, st)) return outcome_;
        continue;
      }
      if (Unlink(fd, name.c_str(), 0) != 0) {
        if (errno == ENOENT) continue;
        return Failed(errno, name);
      }
      const std::uint64_t bytes = S_ISREG(st.st_mode) && st.st_nlink == 1 ? static_cast<std::uint64_t>(st.st_size) : 0;
      ++outcome_.files;
      outcome_.bytes += bytes;
      if (steps_.removed) steps_.removed(bytes);
      if (steps_.stop != nullptr && steps_.stop->load()) return Ended(RemovalCause::kStopped, {});
    }
  }

 private:
  int Unlink(int dir, const char* name, int flags) {
    return unlinkat_ ? unlinkat_(dir, name, flags) : ::unlinkat(dir, name, flags);
  }

  // Whether the folder and every level below it are still where they were:
  // each level by its name from the level above, a run of levels whose
  // handles are closed by their names from the held level above them.
  bool Reached() const {
    if (inPlace_ && !inPlace_()) return false;
    for (std::size_t i = 1; i < levels_.size(); ++i) {
      const int parent = i == 1 ? root_ : levels_[i - 1].handle.fd();
      if (parent >= 0) {
        struct stat st;
        if (::fstatat(parent, levels_[i].name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            Identity(st) != levels_[i].identity) {
          return false;
        }
        continue;
      }
      // A run of closed levels: resolved by their names, in one call, from
      // the held level above them (a multiple of kStride deep) to the next
      // held one (the deepest kStride are), which must be the one reached.
      const std::size_t from = (i - 1) - (i - 1) % kStride;
      std::size_t to = i;
      while (to + 1 < levels_.size() && !levels_[to].handle.ok()) ++to;
      if (!levels_[to].handle.ok()) return false;
      std::string names;
      for (std::size_t j = from + 1; j <= to; ++j) {
        if (j > from + 1) names += '/';
        names += levels_[j].name;
      }
      const FileHandle reached = OpenFolderOnSameMount(from == 0 ? root_ : levels_[from].handle.fd(), names);
      if (!reached.ok() || quillfen::IdentityOf(reached.fd()) != levels_[to].identity) return false;
      i = to;
    }
    return true;
  }

  // Whether the open folder `child` is on the folder's own mount. A kernel
  // that cannot name mounts leaves the device checks.
  bool OnOwnMount(int child) const {
    if (!mount_) return true;
    const std::optional<std::uint64_t> mount = MountIdOf(child);
    return !mount || *mount == *mount_;
  }

  // Reads the names of `fd`'s entries into `level`; 0 or an errno value.
  int ReadEntries(int fd, Level& level) {
    const int error = listing_.Read(fd);
    if (error != 0) return error;
    for (const DirEntry entry : listing_) {
      if (entry.name == "." || entry.name == "..") continue;
      level.entries.emplace_back(entry.name);
    }
    return 0;
  }

  // Opens the folder `name` of `parent`, looked at as `st`, as the next level.
  bool Enter(int parent, const std::string& name, const struct stat& st) {
    // A folder on another file system is the root of a mount made after the
    // search: it and all it holds stay, and so does everything above it.
    if (st.st_dev != device_) {
      Ended(RemovalCause::kMountMet, name);
      return false;
    }
    FileHandle child = FileHandle::OpenChild(parent, name.c_str());
    if (!child.ok()) {
      // A link or a non-folder in its place: the folder changed.
      if (errno == ELOOP || errno == ENOTDIR) {
        Ended(RemovalCause::kNotListedFile, name);
      } else {
        Failed(errno, name);
      }
      return false;
    }
    struct stat opened;
    if (::fstat(child.fd(), &opened) != 0) {
      Failed(errno, name);
      return false;
    }
    // A bind mount of the folder's own file system shares its device: the
    // mount's own identity tells it.
    if (opened.st_dev != device_ || !OnOwnMount(child.fd())) {
      Ended(RemovalCause::kMountMet, name);
      return false;
    }
    if (opened.st_ino != st.st_ino) {
      Ended(RemovalCause::kNotListedFile, name);
      return false;
    }
    levels_.push_back({.handle = std::move(child), .identity = Identity(opened), .name = name, .entries = {}});
    if (const int error = ReadEntries(levels_.back().handle.fd(), levels_.back()); error != 0) {
      levels_.pop_back();
      Failed(error, name);
      return false;
    }
    // The level leaving the deepest kStride closes, unless it is one that stays.
    const std::size_t depth = levels_.size() - 1;
    if (depth > kStride && (depth - kStride) % kStride != 0) levels_[depth - kStride].handle = FileHandle();
    return true;
  }

  // The handle of the level `depth`, reopened with those between it and the
  // held level above it when closed; -1 (the outcome says why) when one of
  // them is no longer the folder it was.
  int Held(std::size_t depth) {
    if (depth == 0) return root_;
    if (levels_[depth].handle.ok()) return levels_[depth].handle.fd();
    const std::size_t from = depth - depth % kStride;
    for (std::size_t i = from + 1; i <= depth; ++i) {
      Level& level = levels_[i];
      if (level.handle.ok()) continue;
      const int parent = i - 1 == 0 ? root_ : levels_[i - 1].handle.fd();
      FileHandle reopened = FileHandle::OpenChild(parent, level.name.c_str());
      if (!reopened.ok() || quillfen::IdentityOf(reopened.fd()) != level.identity || !OnOwnMount(reopened.fd())) {
        Ended(RemovalCause::kNotListedFile, {});
        return -1;
      }
      level.handle = std::move(reopened);
    }
    return levels_[depth].handle.fd();
  }

  // Ends the removal at `name` in the deepest level: a call failed with `error`.
  FolderTreeOutcome Failed(int error, const std::string& name) {
    outcome_.code = error;
    return Ended(RemovalCause::kSystem, name);
  }

  // Ends the removal for `cause` at `name` in the deepest level.
  FolderTreeOutcome Ended(RemovalCause cause, const std::string& name) {
    outcome_.cause = cause;
    std::string path;
    for (std::size_t i = 1; i < levels_.size(); ++i) {
      path += levels_[i].name;
      path += '/';
    }
    path += name;
    if (!path.empty() && path.back() == '/') path.pop_back();
    outcome_.failedPath = std::move(path);
    return outcome_;
  }

  static FileIdentity Identity(const struct stat& st) { return {.device = st.st_dev, .inode = st.st_ino}; }

  int root_;
  const FolderRemovalSteps& steps_;
  const UnlinkatFunction& unlinkat_;
  const InPlaceFunction& inPlace_;
  dev_t device_ = 0;
  std::optional<std::uint64_t> mount_;  // the folder's mount, when the kernel names mounts
  DirListing listing_;
  std::vector<Level> levels_;
  FolderTreeOutcome outcome_;
};

}  // namespace

FolderTreeOutcome RemoveFolderTree(int folder, const FolderRemovalSteps& steps, const UnlinkatFunction& unlinkat,
                                   const InPlaceFunction& inPlace) {
  return TreeRemoval(folder, steps, unlinkat, inPlace).Run();
}

}  // namespace quillfen
