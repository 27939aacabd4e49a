#include "settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace quillfen {
namespace {

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting whether the close itself succeeded.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Where a write really goes: through a symbolic link to its target.
std::string TargetOf(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec) return resolved.string();
  }
  return path;
}

// A new, exclusively created file beside `target`; returns its descriptor.
int CreateSibling(const std::string& target, std::string& tempPath) {
  const std::filesystem::path p(target);
  const std::string dir = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
  std::random_device seed;
  for (int attempt = 0; attempt < 32; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(seed()));
    tempPath = dir + "." + p.filename().string() + suffix;
    // 0666 lets the process's umask decide, as for any newly created file.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncFolderOf(const std::string& target) {
  const std::filesystem::path p(target);
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());  // best effort: the rename itself has happened
}

}  // namespace

FileContents ReadWholeFile(const std::string& path) {
  FileContents result;
  // O_NONBLOCK: a FIFO in the file's place must not hang the read.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    result.state = (errno == ENOENT || errno == ENOTDIR) ? FileContents::State::kMissing
                                                         : FileContents::State::kUnreadable;
    return result;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    result.state = FileContents::State::kUnreadable;
    return result;
  }
  result.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.bytes.clear();
      result.state = FileContents::State::kUnreadable;
      return result;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  result.state = FileContents::State::kRead;
  return result;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = TargetOf(path);
  struct stat original {};
  const bool exists = ::stat(target.c_str(), &original) == 0;
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;

  std::string tempPath;
  Fd fd(CreateSibling(target, tempPath));
  if (fd.get() < 0) return false;

  bool ok = true;
  if (exists) {
    ok = ::fchmod(fd.get(), original.st_mode & 07777) == 0;
    if (ok && (original.st_uid != ::geteuid() || original.st_gid != ::getegid())) {
      // Only root may give the file back to its owner; others keep their own.
      if (::fchown(fd.get(), original.st_uid, original.st_gid) == 0) {
        ok = ::fchmod(fd.get(), original.st_mode & 07777) == 0;  // chown clears set-id bits
      }
    }
  }
  ok = ok && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return false;
  }
  SyncFolderOf(target);
  return true;
}

}  // namespace quillfen
