/*
 * Removes a single file given by path: it splits off the folder, records the identities of folder
 * and file, and hands both to a ListedFileRemover.
 */
#include "platform/file_removal.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/listed_file_remover.h"
#include "platform/removal_text.h"

namespace quillfen {

RemovalResult RemoveFile(const std::string& path, bool recycle) {
  // A NUL inside would silently name a different, shorter path.
  if (path.empty() || path.find('\0') != std::string::npos) {
    return FailedRemoval(path, recycle, path.empty() ? ENOENT : EINVAL);
  }
  const std::size_t slash = path.rfind('/');
  // The folder keeps its '/': "/a/b" gives "/a/", "/b" gives "/", and a bare "b" is listed as
  // "./b".
  const std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  const std::string listed = slash == std::string::npos ? folder + path : path;
  struct stat start;
  struct stat file;
  if (::stat(folder.c_str(), &start) != 0 || ::lstat(path.c_str(), &file) != 0) {
    return FailedRemoval(path, recycle, errno);
  }
  if (S_ISDIR(file.st_mode)) return FailedRemoval(path, recycle, EISDIR);
  ListedFileRemover remover(folder, {start.st_dev, start.st_ino});
  RemovalResult result = remover.Remove(listed, {file.st_dev, file.st_ino}, recycle);
  // The remover saw the "./" form, so a failure is rebuilt with the caller's own path.
  if (result.code != 0 && listed != path) result = FailedRemoval(path, recycle, result.code);
  return result;
}

}  // namespace quillfen
