/*
 * Moves one listed item to the Recycle Bin and works out where it went. The path is split into
 * folder and name, the folder is held open from the start folder down, and the item is opened and
 * compared with what the search saw. Only then does the shell get the path, while those handles
 * stay open. Afterwards the old name is looked up again and the item's handle is asked for its
 * path, and both answers decide between a failure with its cause and a placement for an undo.
 */
#include "platform/windows/recycle_listed.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "platform/listed_file_check.h"
#include "platform/listed_place.h"
#include "platform/trash_directory.h"
#include "platform/user_trash.h"
#include "platform/windows/recycle_bin.h"

namespace quillfen {
namespace {

RemovalResult Failure(std::string_view path, RemovalCause cause, int code = 0) {
  RemovalError error = ErrorOf(RemovalAction::kTrash, path, cause);
  error.code = code;
  return {.error = std::move(error)};
}

RemovalResult HeldFailure(std::string_view path, const HeldFolders::Opened& opened) {
  switch (opened.outcome) {
    case HeldFolders::Outcome::kHeld:
      return {};
    case HeldFolders::Outcome::kStartChanged:
      return Failure(path, RemovalCause::kStartFolderChanged);
    case HeldFolders::Outcome::kChanged:
    case HeldFolders::Outcome::kMissing:
      return Failure(path, RemovalCause::kNotListedFile);
    case HeldFolders::Outcome::kOutside:
      return Failure(path, RemovalCause::kNotInStartFolder);
    case HeldFolders::Outcome::kSystem:
      break;
  }
  // kSystem alone breaks out of the switch, as it is the one outcome whose errno code is passed
  // on; the others leave the code at 0.
  return Failure(path, RemovalCause::kSystem, opened.code);
}

// Case-insensitive for ASCII letters, as Windows compares names.
bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only 'A' to 'Z' are folded, so 'Q' becomes 'q'; the bytes of a non-ASCII letter must match
    // exactly.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

RemovalResult RecycleListed(const RecycleRequest& request, HeldFolders& folders,
                            const std::function<void()>& beforeShell) {
  const std::string_view path = request.path;
  const bool folderRow = path.ends_with('/');
  // "C:/a/old/" becomes "C:/a/old", so that the split finds the name "old"; failures still report
  // the path as it was listed.
  const std::string_view entryPath = folderRow ? path.substr(0, path.size() - 1) : path;
  const std::optional<ListedPlace> place = SplitListedPath(request.startFolder, entryPath);
  if (!place) return Failure(path, RemovalCause::kNotInStartFolder);

  const HeldFolders::Opened opened = folders.Open(request.startFolder, request.startIdentity, place->folder);
  if (!opened.held()) return HeldFailure(path, opened);
  const std::optional<FileIdentity> folderIdentity = IdentityOf(folders.last());
  OpenedEntry entry;
  if (const int error = OpenEntry(folders.last(), place->name, entry); error != 0) {
    folders.Release();
    return Failure(path, RemovalCause::kSystem, error);
  }
  // A folder whose identity could not be read is refused here, before anything moves, because the
  // placement below dereferences it.
  if (!folderIdentity || !IsListedItem(entry.facts, request.identity, request.stamp, folderRow)) {
    folders.Release();
    return Failure(path, RemovalCause::kNotListedFile);
  }

  if (beforeShell) beforeShell();
  const RecycleCall call = SendToRecycleBin(entryPath);
  // Whatever the shell said, what counts is whether the item left its place.
  OpenedEntry left;
  const int look = OpenEntry(folders.last(), place->name, left);
  // Another item that has taken the name meanwhile has a different identity and does not count as
  // the listed one staying.
  const bool stayed = look == 0 && left.facts.identity == request.identity;
  const std::optional<std::string> now = HandlePath(entry.handle.native());
  folders.Release();
  if (call.cause != RemovalCause::kNone) return Failure(path, call.cause, call.code);
  if (stayed) return Failure(path, RemovalCause::kNoTrash);  // the shell left it where it was
  // ENOENT is the expected answer after a move; any other error leaves open whether the item went,
  // so no success is reported.
  if (look != 0 && look != ENOENT) return Failure(path, RemovalCause::kSystem, look);

  // Where the held handle's file is now: in the bin, where the system can
  // say so. A system that still names the old place (it follows names, not
  // files) leaves the bin to be searched by that place.
  std::string directory(kShellRecycleBin);
  std::string trashName = place->name;
  if (now && !SamePath(*now, entryPath)) {
    const std::size_t slash = now->rfind('/');
    // A path with no slash, or one that ends in it such as "D:/", gives no name to record for the
    // item.
    if (slash == std::string::npos || slash + 1 == now->size()) return Failure(path, RemovalCause::kNoTrash);
    // For example, "C:/bin/x.txt" gives the directory "C:/bin" and the name "x.txt".
    directory = now->substr(0, slash);
    trashName = now->substr(slash + 1);
  }
  auto placement = std::make_shared<TrashPlacement>(OpenTrashDirectory(directory), std::move(trashName),
                                                    request.identity, *folderIdentity, folderRow);
  placement->stamp = entry.facts.stamp;  // a creation time: the move keeps it
  return {.error = {}, .trashed = std::move(placement)};
}

}  // namespace quillfen
