/*
 * Tells where an open folder is now, and whether it is still at the path it was opened by. Both
 * answers first come from the descriptor's /proc/self/fd link. Where that settles nothing, one
 * falls back to realpath and the other walks the path again from the root and compares identities.
 */
#include "platform/folder_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/file_handle.h"
#include "platform/file_identity.h"
#include "platform/folder_chain.h"

namespace quillfen {
namespace {

bool KernelNameIs(int fd, std::string_view startPath, std::string_view relative) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char path[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  // readlink cuts a long name short without an error, so a full buffer counts as no answer.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return false;
  const std::string_view name(path, static_cast<std::size_t>(n));
  if (relative.empty()) {
    // The start folder itself: its name without the trailing '/' ("/" for the root).
    const std::string_view start = startPath.size() > 1 ? startPath.substr(0, startPath.size() - 1) : startPath;
    return name == start;
  }
  // startPath ends in '/', so "/home/a/" and "b/c" match only the name "/home/a/b/c".
  return name.size() == startPath.size() + relative.size() && name.starts_with(startPath) &&
         name.substr(startPath.size()) == relative;
}

}  // namespace

std::string HeldFolderPath(int fd, const std::string& fallback) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
  if (n > 0 && static_cast<std::size_t>(n) < path.size() && path[0] == '/') {
    path.resize(static_cast<std::size_t>(n));
  } else {
    char* real = ::realpath(fallback.c_str(), nullptr);
    // If realpath fails as well, the fallback is used as it was given.
    path = real != nullptr ? real : fallback;
    std::free(real);
  }
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool FolderStillInPlace(std::string_view startPath, std::string_view relative, int fd) {
  if (KernelNameIs(fd, startPath, relative)) return true;
  const std::optional<FileIdentity> held = IdentityOf(fd);
  if (!held) return false;
  // From the root, name by name, following no link: the start folder may have moved too.
  std::string names(startPath.substr(1));
  // With an empty `relative` the start's trailing '/' is left over. It is stripped below because
  // the chain refuses an empty name with EINVAL.
  names += relative;
  while (!names.empty() && names.back() == '/') names.pop_back();
  FolderChain root(FileHandle::Adopt(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)),
                   FolderChain::Resolution::kNameByName);
  const FolderChain::Opened again = root.Open(names);
  return again.fd >= 0 && IdentityOf(again.fd) == held;
}

}  // namespace quillfen
