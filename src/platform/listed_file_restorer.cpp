#include "platform/listed_file_restorer.h"

#include <cerrno>

#include "platform/folder_chain.h"
#include "platform/folder_place.h"
#include "platform/listed_file_check.h"
#include "platform/listed_path.h"
#include "platform/restorer_seams.h"
#include "platform/stamped_file.h"
#include "platform/trash_directory.h"

namespace quillfen {

struct ListedFileRestorer::Held {
  std::optional<FolderChain> folders;
  std::optional<std::string> startRealPath;  // where the start folder was when first opened
};

namespace {

RemovalResult RestoreFailure(std::string_view path, int code) {
  return {.error = ErrorOf(RemovalAction::kRestore, path, code)};
}

}  // namespace

ListedFileRestorer::ListedFileRestorer(std::string startFolder, FileIdentity startIdentity)
    : ListedFileRestorer(std::move(startFolder), startIdentity, RestorerSeams{}) {}

ListedFileRestorer::ListedFileRestorer(std::string startFolder, FileIdentity startIdentity, RestorerSeams seams)
    : startFolder_(std::move(startFolder)),
      startIdentity_(startIdentity),
      seams_(std::make_unique<const RestorerSeams>(seams)),
      held_(std::make_unique<Held>()) {}

ListedFileRestorer::~ListedFileRestorer() = default;
ListedFileRestorer::ListedFileRestorer(ListedFileRestorer&&) noexcept = default;
ListedFileRestorer& ListedFileRestorer::operator=(ListedFileRestorer&&) noexcept = default;

RemovalResult ListedFileRestorer::Restore(std::string_view listedPath, const TrashPlacement& placement) {
  // A folder row's path ends in '/': the entry is the folder before it.
  const bool folderRow = placement.isFolder && listedPath.ends_with('/');
  const std::optional<ListedPlace> place =
      SplitListedPath(startFolder_, folderRow ? listedPath.substr(0, listedPath.size() - 1) : listedPath);
  if (!place || placement.isFolder != folderRow) {
    return {.error = ErrorOf(RemovalAction::kRestore, listedPath, RemovalCause::kNotInStartFolder)};
  }
  if (!placement.directory) return RestoreFailure(listedPath, ENOENT);  // its trash can no longer be opened

  if (const int error = OpenStartFolder(startFolder_, startIdentity_, held_->folders); error != 0) {
    return RestoreFailure(listedPath, error == ENOENT ? ESTALE : error);
  }
  // A folder that is gone, or a link or a non-folder on the way, is a folder
  // that changed; so is another folder under the same name.
  const FolderChain::Opened folder = held_->folders->Open(place->folder);
  if (folder.fd < 0) {
    if (folder.error == EINVAL)
      return {.error = ErrorOf(RemovalAction::kRestore, listedPath, RemovalCause::kNotInStartFolder)};
    const int error = ChangedOnTheWay(folder.error);
    return RestoreFailure(listedPath, error == ENOENT ? ESTALE : error);
  }
  if (IdentityOf(folder.fd) != placement.folder) return RestoreFailure(listedPath, ESTALE);
  // The handles are kept from file to file: the folder must still be where
  // its names say, not moved out of the searched folder since.
  if (!held_->startRealPath) held_->startRealPath = HeldFolderPath(held_->folders->start(), startFolder_);
  if (!FolderStillInPlace(*held_->startRealPath, place->folder, folder.fd)) return RestoreFailure(listedPath, ESTALE);

  // The trash checks device and inode again as it moves the item out; the
  // stamp, which a later file given the same inode number cannot match, is
  // checked here, just before.
  StampedFile item;
  if (const int error = ReadStampedFile(placement.directory->files(), placement.trashName.c_str(), item, seams_->statx);
      error != 0) {
    return RestoreFailure(listedPath, error);
  }
  if (!IsTrashedItem(item, placement.file, placement.stamp, placement.isFolder)) {
    return RestoreFailure(listedPath, ENOENT);
  }

  const int error = placement.directory->MoveOut(
      placement.trashName, {.identity = placement.file, .folder = placement.isFolder}, folder.fd, place->name);
  if (error != 0) return RestoreFailure(listedPath, error);
  return {};
}

}  // namespace quillfen
