#include "settings/atomic_file.h"

#include "platform/file_handle.h"
#include "platform/write_all.h"
#include "settings/temporary_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>

namespace quillfen {
namespace {

// Where a write really goes: through a symbolic link (and a chain of them)
// to its target, which need not exist yet. Each link is read in turn, so a
// dangling one still names where its target is to be made. Nothing when
// `path` is a link that cannot be resolved (a loop, a link that cannot be
// read): writing to `path` itself would replace the link with a file.
std::optional<std::string> TargetOf(const std::string& path) {
  // As many links as the kernel follows in one path.
  constexpr int kMostLinks = 40;
  std::filesystem::path current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, ec))) {
      if (links == 0) return path;
      // Folders on the way may be links too: the target's folder as it really is.
      const auto resolved = std::filesystem::weakly_canonical(current, ec);
      if (ec || resolved.empty()) return std::nullopt;
      return resolved.string();
    }
    const std::filesystem::path next = std::filesystem::read_symlink(current, ec);
    if (ec || next.empty()) return std::nullopt;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return std::nullopt;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A new, exclusively created and locked file beside `target`; returns its
// descriptor.
int CreateSibling(const std::string& target, std::string& tempPath) {
  const std::string dir = FolderOf(target) + "/";
  std::random_device seed;
  for (int attempt = 0; attempt < 32; ++attempt) {
    tempPath = dir + TemporaryNameOf(NameOf(target), static_cast<std::uint32_t>(seed()));
    // 0666 lets the process's umask decide, as for any newly created file.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // A new file is never taken by RemoveLeftoverTemporaries, which skips
      // young ones, so the lock is free; anything else holding it is not a
      // writer of ours, and then the file is given up.
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
      ::unlink(tempPath.c_str());
      ::close(fd);
      return -1;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const auto resolved = TargetOf(path);
  if (!resolved) return false;
  const std::string& target = *resolved;
  struct stat original {};
  const bool exists = ::stat(target.c_str(), &original) == 0;
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;

  std::string tempPath;
  const FileHandle fd = FileHandle::Adopt(CreateSibling(target, tempPath));
  if (fd.fd() < 0) return false;

  bool ok = true;
  if (exists) {
    ok = ::fchmod(fd.fd(), original.st_mode & 07777) == 0;
    if (ok && (original.st_uid != ::geteuid() || original.st_gid != ::getegid())) {
      // Only root may give the file back to its owner; others keep their own.
      if (::fchown(fd.fd(), original.st_uid, original.st_gid) == 0) {
        ok = ::fchmod(fd.fd(), original.st_mode & 07777) == 0;  // chown clears set-id bits
      }
    }
  }
  ok = ok && WriteAll(fd.fd(), bytes) && ::fsync(fd.fd()) == 0;
  // Renamed while still open, so that the lock is held for as long as the
  // temporary name exists.
  ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tempPath.c_str());
  return ok;
}

void RemoveLeftoverTemporaries(const std::string& path) {
  const auto resolved = TargetOf(path);
  if (!resolved) return;
  const std::string& target = *resolved;
  const std::string name = NameOf(target);
  const int dirFd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryOf(entry->d_name, name)) continue;
    const FileHandle fd =
        FileHandle::Adopt(::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat opened {
    }, named{};
    if (fd.fd() < 0 || ::fstat(fd.fd(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    // A young file may belong to a writer that has not locked it yet (a
    // modification time in the future counts as young too).
    if (std::time(nullptr) - opened.st_mtime < kLeftoverAgeSeconds) continue;
    // A writer holds its lock until its file is renamed; a free lock means
    // the writer died. Any failure to lock leaves the file alone. The name
    // must still be the file that was checked.
    if (::flock(fd.fd(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace quillfen
