#include "platform/listed_file_remover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/removal_text.h"
#include "platform/trash_cans.h"

namespace quillfen {
namespace {

// Errors on the way to a file that mean something on the way changed since
// the search: a link (ELOOP), a non-folder (ENOTDIR), a way out (EXDEV).
int OnTheWay(int error) { return error == ELOOP || error == ENOTDIR || error == EXDEV ? ESTALE : error; }

}  // namespace

ListedFileRemover::ListedFileRemover(std::string startFolder, FileIdentity startIdentity)
    : startFolder_(std::move(startFolder)), startIdentity_(startIdentity) {}

ListedFileRemover::~ListedFileRemover() = default;
ListedFileRemover::ListedFileRemover(ListedFileRemover&&) noexcept = default;
ListedFileRemover& ListedFileRemover::operator=(ListedFileRemover&&) noexcept = default;

int ListedFileRemover::OpenStart() {
  if (folders_) return 0;
  // By its text, following links: the user chose it. It must be the folder searched.
  FileHandle start = FileHandle::Adopt(::open(startFolder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!start.ok()) return errno;
  if (IdentityOf(start.fd()) != startIdentity_) return ESTALE;
  folders_.emplace(std::move(start));
  return 0;
}

const std::string& ListedFileRemover::StartRealPath() {
  if (!startRealPath_) {
    // Where the open start folder is now, as the kernel names it.
    const std::string link = "/proc/self/fd/" + std::to_string(folders_->start());
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n > 0 && static_cast<std::size_t>(n) < path.size() && path[0] == '/') {
      path.resize(static_cast<std::size_t>(n));
    } else {
      char* real = ::realpath(startFolder_.c_str(), nullptr);
      path = real != nullptr ? real : startFolder_;
      std::free(real);
    }
    if (path.back() != '/') path += '/';
    startRealPath_ = std::move(path);
  }
  return *startRealPath_;
}

RemovalResult ListedFileRemover::Remove(std::string_view path, FileIdentity identity, bool recycle) {
  if (startFolder_.empty() || startFolder_.back() != '/' || path.size() <= startFolder_.size() ||
      path.substr(0, startFolder_.size()) != startFolder_ || path.find('\0') != std::string_view::npos) {
    return RemovalFailure(path, recycle, EINVAL, kNotInStartFolder);
  }
  const std::string_view relative = path.substr(startFolder_.size());
  const std::size_t slash = relative.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
  if (name.empty() || name == "." || name == "..") return RemovalFailure(path, recycle, EINVAL, kNotInStartFolder);

  if (const int error = OpenStart(); error != 0) {
    return RemovalFailure(path, recycle, error, error == ESTALE ? kStartFolderChanged : nullptr);
  }
  const FolderChain::Opened parent = folders_->Open(folder);
  if (parent.fd < 0) {
    return RemovalFailure(path, recycle, OnTheWay(parent.error), parent.error == EINVAL ? kNotInStartFolder : nullptr);
  }

  struct stat st;
  if (::fstatat(parent.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return RemovalFailure(path, recycle, OnTheWay(errno));
  }
  // A folder is never what a search listed, whatever its inode number.
  if (st.st_dev != identity.device || st.st_ino != identity.inode || S_ISDIR(st.st_mode)) {
    return RemovalFailure(path, recycle, ESTALE);
  }

  if (!recycle) {
    // Never removes a folder: one swapped in since the check stays.
    if (::unlinkat(parent.fd, name.c_str(), 0) == 0) return {};
    return RemovalFailure(path, recycle, errno == EISDIR ? ESTALE : errno);
  }
  if (!trash_) trash_ = std::make_unique<TrashCans>();
  const int error = trash_->MoveIn(parent.fd, name, identity, StartRealPath() + std::string(relative));
  if (error == 0) return {};
  return RemovalFailure(path, recycle, error);
}

}  // namespace quillfen
