/*
 * Opens the start folder once per chain and folds errors met further down into ESTALE.
 */
#include "platform/listed_path.h"

#include <fcntl.h>

#include <cerrno>

namespace quillfen {

int OpenStartFolder(const std::string& startFolder, FileIdentity identity, std::optional<FolderChain>& chain) {
  if (chain) return 0;
  FileHandle start = FileHandle::Adopt(::open(startFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!start.ok()) return errno;
  // The check reads the open handle, so renaming the folder afterwards cannot swap in another.
  if (IdentityOf(start.fd()) != identity) return ESTALE;
  chain.emplace(std::move(start));
  return 0;
}

int ChangedOnTheWay(int error) { return error == ELOOP || error == ENOTDIR || error == EXDEV ? ESTALE : error; }

}  // namespace quillfen
