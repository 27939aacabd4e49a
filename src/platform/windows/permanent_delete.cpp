/*
 * Splits a listed path into parent folder and name, then deletes the item for good through a
 * single open handle. DeleteListedItem takes the parent's handle from the chain, opens the name
 * relative to it, compares the facts read from that handle with what was listed, empties a folder
 * row, and marks the item itself deleted last. The order matters: nothing is removed until the
 * identity and mount point checks have passed on the handle that the deletion then uses.
 */
#include "platform/windows/permanent_delete.h"

#include <windows.h>
#include <winternl.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/windows/handle_delete.h"
#include "platform/windows/handle_facts.h"
#include "platform/windows/relative_open.h"
#include "platform/windows/system_error.h"

namespace quillfen {

std::optional<ItemPlace> PlaceBelow(std::string_view startFolder, std::string_view path) {
  // The required trailing '/' keeps siblings out: with "C:/a/" as the start folder, "C:/ab/x" does
  // not match.
  if (startFolder.empty() || startFolder.back() != '/' || !path.starts_with(startFolder) ||
      path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view relative = path.substr(startFolder.size());
  if (relative.ends_with('/')) relative.remove_suffix(1);
  if (relative.empty()) return std::nullopt;
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return ItemPlace{.folder = {}, .name = relative};
  // Both parts are views into `path`, so its text must outlive the result. With start folder
  // "C:/a/", "C:/a/b/c/" gives folder "b" and name "c".
  return ItemPlace{.folder = relative.substr(0, slash), .name = relative.substr(slash + 1)};
}

namespace {

// The item, opened to be deleted and held so that nobody else may delete
// or rename it meanwhile; one that lets us delete it but not change its
// attributes is opened for the delete alone. `error`: an errno value.
FileHandle OpenItem(NativeHandle folder, std::string_view name, bool folderRow, int& error) {
  RelativeOpen how{.access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                   .share = FILE_SHARE_READ | FILE_SHARE_WRITE,
                   .disposition = FILE_OPEN,
                   .options = 0};
  if (folderRow) {
    // Listing access lets the folder be emptied through this same handle.
    how.access |= FILE_LIST_DIRECTORY;
    how.options = FILE_DIRECTORY_FILE;
  }
  FileHandle item = OpenRelative(folder, name, how, &error);
  // The second attempt overwrites `error`, so the caller sees the outcome of the last open.
  if (!item.ok() && error == EACCES) {
    how.access &= ~static_cast<DWORD>(FILE_WRITE_ATTRIBUTES);
    item = OpenRelative(folder, name, how, &error);
  }
  return item;
}

bool IsListed(const HandleFacts& facts, FileIdentity identity, ListedStamp stamp, bool folderRow) {
  // Without a known stamp, identity and kind alone decide.
  return facts.identity == identity && facts.folder == folderRow && (!stamp.known() || facts.stamp == stamp);
}

}  // namespace

RemovalError DeleteListedItem(HandleChain& chain, std::string_view path, const ItemPlace& place, FileIdentity identity,
                              ListedStamp stamp, bool folderRow, const FolderRemovalSteps& steps,
                              const std::function<void()>& beforeDelete) {
  constexpr RemovalAction kDelete = RemovalAction::kDelete;
  const HandleChain::Opened parent = chain.Open(place.folder);
  if (parent.handle == kNoHandle) {
    // kChanged is the chain's own value, not an errno, so it is sorted out before the rest is
    // passed on as a system error.
    if (parent.error == HandleChain::kChanged) return ErrorOf(kDelete, path, RemovalCause::kNotListedFile);
    if (parent.error == EINVAL) return ErrorOf(kDelete, path, RemovalCause::kNotInStartFolder);
    return ErrorOf(kDelete, path, parent.error);
  }
  int error = 0;
  FileHandle item = OpenItem(parent.handle, place.name, folderRow, error);
  if (!item.ok()) {
    // A file where the folder row was.
    if (folderRow && error == ENOTDIR) return ErrorOf(kDelete, path, RemovalCause::kNotListedFile);
    return ErrorOf(kDelete, path, error);
  }
  const std::optional<HandleFacts> facts = FactsOf(item.native());
  if (!facts) return ErrorOf(kDelete, path, errno);
  if (!IsListed(*facts, identity, stamp, folderRow)) return ErrorOf(kDelete, path, RemovalCause::kNotListedFile);
  // A row that is a volume's mount point: removing it would unmount the volume.
  if (facts->reparse && IsVolumeMountPoint(item.native())) return ErrorOf(kDelete, path, RemovalCause::kIsMountPoint);
  if (beforeDelete) beforeDelete();
  if (folderRow) {
    const FolderTreeOutcome tree = RemoveFolderTreeByHandle(item.native(), steps);
    const std::string inside = std::string(path) + tree.failedPath;
    switch (tree.cause) {
      case RemovalCause::kNone:
        break;
      case RemovalCause::kStopped:
      // These two concern the row as a whole, so they name `path`; the other failures name the
      // entry inside at which the removal ended.
      case RemovalCause::kHoldsMount:
        return ErrorOf(kDelete, path, tree.cause);
      case RemovalCause::kSystem:
        return ErrorOf(kDelete, inside, tree.code);
      default:
        return ErrorOf(kDelete, inside, tree.cause);
    }
  }
  if (const DWORD deleted = DeleteByHandle(item.native(), facts->readOnly, facts->attributes); deleted != 0) {
    return ErrorOf(kDelete, path, ErrnoFromWindows(deleted));
  }
  // The classic form deletes at the close; a close that fails leaves the
  // name in place.
  if (const int closed = item.Close(); closed != 0) return ErrorOf(kDelete, path, closed);
  return {};
}

}  // namespace quillfen
