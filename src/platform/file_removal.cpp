#include "platform/file_removal.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillfen {

namespace {

RemovalResult Failure(int code, const std::string& path, bool recycle, const char* reason) {
  std::string text = recycle ? "Cannot move \"" : "Cannot delete \"";
  text += path;
  text += recycle ? "\" to the trash: " : "\": ";
  text += reason;
  return {code, std::move(text)};
}

RemovalResult ErrnoFailure(int code, const std::string& path, bool recycle) {
  return Failure(code, path, recycle, std::strerror(code));
}

int ErrnoFor(const GError* error) {
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_NOT_FOUND: return ENOENT;
      case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
      case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
      case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
      case G_IO_ERROR_NO_SPACE: return ENOSPC;
      case G_IO_ERROR_READ_ONLY: return EROFS;
      case G_IO_ERROR_BUSY: return EBUSY;
      default: break;
    }
  }
  return EIO;
}

RemovalResult MoveToTrash(const std::string& path) {
  // GIO would trash a whole folder; only files (and links, as links) go.
  struct stat st{};
  if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return ErrnoFailure(errno, path, true);
  }
  if (S_ISDIR(st.st_mode)) return ErrnoFailure(EISDIR, path, true);

  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const gboolean moved = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (moved) return {};
  RemovalResult result = error != nullptr ? Failure(ErrnoFor(error), path, true, error->message)
                                          : ErrnoFailure(EIO, path, true);
  if (error != nullptr) g_error_free(error);
  return result;
}

}  // namespace

RemovalResult RemoveFile(const std::string& path, bool recycle) {
  // A NUL inside would silently name a different, shorter path.
  if (path.empty() || path.find('\0') != std::string::npos) {
    return ErrnoFailure(path.empty() ? ENOENT : EINVAL, path, recycle);
  }
  if (recycle) return MoveToTrash(path);
  // unlinkat without AT_REMOVEDIR never removes a folder and never follows a link.
  if (::unlinkat(AT_FDCWD, path.c_str(), 0) != 0) return ErrnoFailure(errno, path, false);
  return {};
}

}  // namespace quillfen
