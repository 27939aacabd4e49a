/*
 * Creates files that are locked before they get a name, and locks and reads back files whose
 * writer has gone. The writer holds an exclusive flock for as long as its handle is open, so a
 * reader that gets the lock without waiting knows that no writer is still at work.
 */
#include "platform/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillfen {

int CreateLockedFile(const std::string& path, FileHandle& file, const std::function<void()>& opened) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  file = FileHandle::Adopt(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  const bool unnamed = file.ok();
  if (!unnamed) {
    // These two errors mean that unnamed files are not supported here; any other is a real
    // failure.
    if (errno != EOPNOTSUPP && errno != EISDIR) return errno;
    file = FileHandle::Adopt(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.ok()) return errno;
  }
  if (opened) opened();
  if (::flock(file.fd(), LOCK_EX) != 0) {
    // Saved first, since closing the handle may overwrite errno.
    const int error = errno;
    file = FileHandle();
    return error;
  }
  if (!unnamed) return 0;
  ::unlink(path.c_str());  // a name left by an earlier failure of the same writer
  if (::linkat(file.fd(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) != 0) {
    // Linking by the handle itself needs a privilege; its /proc name does not.
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
    // The /proc entry is itself a link, so it must be followed to reach the open file.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      const int error = errno;
      file = FileHandle();
      return error;
    }
  }
  return 0;
}

FileHandle LockIdleFile(int dir, const char* name) {
  FileHandle file = FileHandle::Adopt(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.ok() || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) return {};
  // The name may have been given to another file between the open and the lock, so the locked file
  // must still be the one the name leads to.
  struct stat held;
  struct stat named;
  if (::fstat(file.fd(), &held) != 0 || ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
    return {};
  }
  return file;
}

std::optional<std::string> ReadWholeFile(int fd, std::uint64_t most) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > most) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  // pread may return less than asked, so the loop goes on from what it has; if the file shrank
  // meanwhile, the text is cut to the bytes read.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

}  // namespace quillfen
