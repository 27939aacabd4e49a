/*
 * Splits listed paths for a walk down from a held start folder, and opens that folder if the chain
 * is still empty. The views in a ListedPlace point into the caller's path, which must outlive
 * them.
 */
#include "platform/listed_path.h"

#include <fcntl.h>

#include <cerrno>

namespace quillfen {

std::optional<ListedPlace> SplitListedPath(std::string_view startFolder, std::string_view path) {
  if (startFolder.empty() || startFolder.back() != '/' || path.size() <= startFolder.size() ||
      path.substr(0, startFolder.size()) != startFolder || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  ListedPlace place;
  place.relative = path.substr(startFolder.size());
  const std::size_t slash = place.relative.rfind('/');
  // With start "/a/" and path "/a/b/c", folder is "b" and name "c".
  if (slash != std::string_view::npos) place.folder = place.relative.substr(0, slash);
  place.name = std::string(slash == std::string_view::npos ? place.relative : place.relative.substr(slash + 1));
  if (place.name.empty() || place.name == "." || place.name == "..") return std::nullopt;
  return place;
}

int OpenStartFolder(const std::string& startFolder, FileIdentity identity, std::optional<FolderChain>& chain) {
  if (chain) return 0;
  FileHandle start = FileHandle::Adopt(::open(startFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!start.ok()) return errno;
  // Checked on the open handle, so what is compared is what the chain will hold; a mismatch leaves
  // the chain empty.
  if (IdentityOf(start.fd()) != identity) return ESTALE;
  chain.emplace(std::move(start));
  return 0;
}

int ChangedOnTheWay(int error) { return error == ELOOP || error == ENOTDIR || error == EXDEV ? ESTALE : error; }

}  // namespace quillfen
