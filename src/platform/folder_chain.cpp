#include "platform/folder_chain.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/mount_points.h"

namespace quillfen {
namespace {

// O_PATH: the handles only anchor *at calls, which need no read permission.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// openat2 takes a path shorter than PATH_MAX; longer ones are opened in pieces.
constexpr std::size_t kPieceBytes = PATH_MAX - 1;

// Cleared for the whole process once the kernel (or a sandbox) refuses openat2.
std::atomic<bool> g_openat2{true};

bool IsBadName(std::string_view name) { return name.empty() || name == "." || name == ".."; }

// A folder's identity and its mount's, in one call.
bool Describe(int fd, FileIdentity& identity, std::optional<std::uint64_t>& mount) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID, &sx) != 0) return false;
  identity = {.device = makedev(sx.stx_dev_major, sx.stx_dev_minor), .inode = sx.stx_ino};
  mount = (sx.stx_mask & STATX_MNT_ID) != 0 ? std::optional<std::uint64_t>(sx.stx_mnt_id) : std::nullopt;
  return true;
}

constexpr std::uint64_t kResolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;

long SystemOpenat2(int dirFd, const char* path, open_how* how, std::size_t size) {
  return ::syscall(SYS_openat2, dirFd, path, how, size);
}

}  // namespace

FolderChain::FolderChain(FileHandle start, Resolution resolution, Openat2Call openat2)
    : start_(std::move(start)),
      openat2Call_(openat2 != nullptr ? openat2 : SystemOpenat2),
      openat2_(resolution == Resolution::kOpenat2WhereAvailable && g_openat2.load(std::memory_order_relaxed)),
      mountsAtStart_(MountIdsNow()) {}

bool FolderChain::MayEnter(int parent, int child) const {
  const std::optional<std::uint64_t> above = MountIdOf(parent);
  const std::optional<std::uint64_t> below = MountIdOf(child);
  // A kernel that cannot name mounts leaves the device checks of the callers.
  if (!above || !below || *above == *below) return true;
  return std::binary_search(mountsAtStart_.begin(), mountsAtStart_.end(), *below);
}

int FolderChain::OpenEachName(int base, const std::string& names, std::string& mountPoint) const {
  int current = -1;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = names.find('/', begin);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(begin, end - begin);
    const int from = current >= 0 ? current : base;
    int next = ::openat(from, name.c_str(), kFolderFlags);
    int saved = errno;
    if (next >= 0 && !MayEnter(from, next)) {
      ::close(next);
      next = -1;
      saved = EXDEV;
      mountPoint = names.substr(0, end);
    }
    if (current >= 0) ::close(current);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    current = next;
    if (end == names.size()) return current;
    begin = end + 1;
  }
}

int FolderChain::OpenBelow(int base, const std::string& names, std::string& mountPoint) {
  if (openat2_) {
    open_how how{};
    how.flags = kFolderFlags;
    how.resolve = kResolve;
    for (;;) {
      const long fd = openat2Call_(base, names.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno == EINTR) continue;
      // A mount on the way: name by name, which enters it only if it was
      // there when the chain was made.
      if (errno == EXDEV) return OpenEachName(base, names, mountPoint);
      // No openat2 here (old kernel, or a sandbox that answers EPERM for
      // system calls it does not know): walk name by name from now on.
      if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
      openat2_ = false;
      if (errno == ENOSYS) g_openat2.store(false, std::memory_order_relaxed);
      break;
    }
  }
  return OpenEachName(base, names, mountPoint);
}

FolderChain::Opened FolderChain::Open(std::string_view relative) {
  mountPoint_.clear();
  if (relative.empty()) {
    // Nothing on the way, so nothing for StillReached to check.
    steps_.clear();
    held_.clear();
    return {.fd = start_.fd(), .error = 0};
  }

  // Keep the steps whose folders lie on the way to `relative`.
  std::size_t keep = 0;
  while (keep < steps_.size()) {
    const std::size_t end = steps_[keep].end;
    const bool onTheWay = relative.size() >= end && relative.substr(0, end) == std::string_view(held_).substr(0, end) &&
                          (relative.size() == end || relative[end] == '/');
    if (!onTheWay) break;
    ++keep;
  }
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(keep), steps_.end());
  held_.resize(keep == 0 ? 0 : steps_.back().end);

  std::size_t begin = held_.empty() ? 0 : held_.size() + 1;
  while (begin < relative.size()) {
    // One piece: a single name for the first kNamedLevels levels, so that
    // StillReached checks each with one fstatat; deeper, as many whole
    // names as fit in one openat2 path, so that few handles are held.
    const bool oneName = steps_.size() < kNamedLevels;
    std::size_t end = begin;
    std::size_t at = begin;
    do {
      std::size_t next = relative.find('/', at);
      if (next == std::string_view::npos) next = relative.size();
      if (IsBadName(relative.substr(at, next - at))) return {.fd = -1, .error = EINVAL};
      if (end > begin && (oneName || next - begin > kPieceBytes)) break;
      end = next;
      at = next + 1;
    } while (end < relative.size());

    const int base = steps_.empty() ? start_.fd() : steps_.back().dir.fd();
    std::string mountPoint;
    const int fd = OpenBelow(base, std::string(relative.substr(begin, end - begin)), mountPoint);
    if (fd < 0) {
      const int error = errno;
      if (error == EXDEV && !mountPoint.empty()) mountPoint_ = std::string(relative.substr(0, begin)) + mountPoint;
      return {.fd = -1, .error = error};
    }
    Step step{.begin = begin, .end = end, .dir = FileHandle::Adopt(fd), .identity = {}, .mount = std::nullopt};
    if (!Describe(step.dir.fd(), step.identity, step.mount)) return {.fd = -1, .error = errno};
    steps_.push_back(std::move(step));
    held_.assign(relative.substr(0, end));
    begin = end + 1;
  }
  return {.fd = steps_.back().dir.fd(), .error = 0};
}

bool FolderChain::StillReached() const {
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const Step& step = steps_[i];
    const int base = i == 0 ? start_.fd() : steps_[i - 1].dir.fd();
    const std::string names = held_.substr(step.begin, step.end - step.begin);
    FileIdentity now;
    if (names.find('/') == std::string::npos) {
      // One name: a mount over it shows the mount's root, another identity.
      struct stat st;
      if (::fstatat(base, names.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
      now = {.device = st.st_dev, .inode = st.st_ino};
    } else {
      open_how how{};
      how.flags = kFolderFlags;
      how.resolve = kResolve;
      long fd = -1;
      if (openat2_) {
        do {
          fd = openat2Call_(base, names.c_str(), &how, sizeof how);
        } while (fd < 0 && errno == EINTR);
      }
      std::string mountPoint;
      if (fd < 0 && (!openat2_ || errno == EXDEV)) fd = OpenEachName(base, names, mountPoint);
      if (fd < 0) return false;
      const FileHandle again = FileHandle::Adopt(static_cast<int>(fd));
      const std::optional<FileIdentity> identity = IdentityOf(again.fd());
      if (!identity) return false;
      now = *identity;
    }
    if (now != step.identity) return false;
  }
  return true;
}

FileHandle OpenFolderOnSameMount(int base, const std::string& names) {
  if (g_openat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = kFolderFlags;
    how.resolve = kResolve;
    long fd;
    do {
      fd = SystemOpenat2(base, names.c_str(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return FileHandle::Adopt(static_cast<int>(fd));
    // Name by name only where openat2 cannot serve (see FolderChain).
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG && errno != ENAMETOOLONG) return FileHandle();
  }
  const std::optional<std::uint64_t> mount = MountIdOf(base);
  FileHandle current;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = names.find('/', begin);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(begin, end - begin);
    FileHandle next = FileHandle::Adopt(::openat(current.ok() ? current.fd() : base, name.c_str(), kFolderFlags));
    if (!next.ok()) return next;
    if (mount && MountIdOf(next.fd()) != mount) {
      errno = EXDEV;
      return FileHandle();
    }
    current = std::move(next);
    if (end == names.size()) return current;
    begin = end + 1;
  }
}

}  // namespace quillfen
