#include "platform/folder_chain.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

namespace quillfen {
namespace {

// O_PATH: the handles only anchor *at calls, which need no read permission.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// openat2 takes a path shorter than PATH_MAX; longer ones are opened in pieces.
constexpr std::size_t kPieceBytes = PATH_MAX - 1;

// Cleared for the whole process once the kernel (or a sandbox) refuses openat2.
std::atomic<bool> g_openat2{true};

bool IsBadName(std::string_view name) { return name.empty() || name == "." || name == ".."; }

int OpenEachName(int base, const std::string& names) {
  int current = -1;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = names.find('/', begin);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(begin, end - begin);
    const int next = ::openat(current >= 0 ? current : base, name.c_str(), kFolderFlags);
    const int saved = errno;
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

long SystemOpenat2(int dirFd, const char* path, open_how* how, std::size_t size) {
  return ::syscall(SYS_openat2, dirFd, path, how, size);
}

}  // namespace

FolderChain::FolderChain(FileHandle start, Resolution resolution, Openat2Call openat2)
    : start_(std::move(start)),
      openat2Call_(openat2 != nullptr ? openat2 : SystemOpenat2),
      openat2_(resolution == Resolution::kOpenat2WhereAvailable && g_openat2.load(std::memory_order_relaxed)) {}

int FolderChain::OpenBelow(int base, const std::string& names) {
  if (openat2_) {
    open_how how{};
    how.flags = kFolderFlags;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (;;) {
      const long fd = openat2Call_(base, names.c_str(), &how, sizeof how);
      if (fd >= 0) return static_cast<int>(fd);
      if (errno == EINTR) continue;
      // No openat2 here (old kernel, or a sandbox that answers EPERM for
      // system calls it does not know): walk name by name from now on.
      if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
      openat2_ = false;
      if (errno == ENOSYS) g_openat2.store(false, std::memory_order_relaxed);
      break;
    }
  }
  return OpenEachName(base, names);
}

FolderChain::Opened FolderChain::Open(std::string_view relative) {
  if (relative.empty()) return {.fd = start_.fd(), .error = 0};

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
    // One piece: as many whole names as fit in one openat2 path.
    std::size_t end = begin;
    std::size_t at = begin;
    do {
      std::size_t next = relative.find('/', at);
      if (next == std::string_view::npos) next = relative.size();
      if (IsBadName(relative.substr(at, next - at))) return {.fd = -1, .error = EINVAL};
      if (end > begin && next - begin > kPieceBytes) break;
      end = next;
      at = next + 1;
    } while (end < relative.size());

    const int base = steps_.empty() ? start_.fd() : steps_.back().dir.fd();
    const int fd = OpenBelow(base, std::string(relative.substr(begin, end - begin)));
    if (fd < 0) return {.fd = -1, .error = errno};
    steps_.push_back({.end = end, .dir = FileHandle::Adopt(fd)});
    held_.assign(relative.substr(0, end));
    begin = end + 1;
  }
  return {.fd = steps_.back().dir.fd(), .error = 0};
}

}  // namespace quillfen
