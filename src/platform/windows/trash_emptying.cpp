#include "platform/trash_emptying.h"

#include <windows.h>

#include <cerrno>

#include "platform/listed_file_check.h"
#include "platform/trash_directory.h"
#include "platform/windows/held_folders.h"
#include "platform/windows/recycle_bin.h"
#include "platform/windows/system_error.h"

// On Windows an item of a trash pass lies in the shell's Recycle Bin; where
// the system said where (its placement names the folder of the bin), it is
// checked and deleted there by its handle, and the bin's record of it goes.
namespace quillfen {
namespace {

std::string StoredPath(const TrashPlacement& placement) {
  return placement.directory->path() + '/' + placement.trashName;
}

bool PlaceKnown(const TrashPlacement& placement) {
  return placement.directory != nullptr && placement.directory->path() != kShellRecycleBin;
}

}  // namespace

TrashEmptyingOutcome EmptyTrashedItem(const TrashPlacement& placement, const std::atomic<bool>* /*stop*/) {
  using Kind = TrashEmptyingOutcome::Kind;
  // A place the system did not say cannot be checked, and nothing is
  // deleted unchecked.
  if (!PlaceKnown(placement)) return {.kind = Kind::kFailed, .code = ENOTSUP};
  const std::string stored = StoredPath(placement);
  OpenedEntry item;
  if (const int error = OpenEntryByPath(stored, item, true); error != 0) {
    return error == ENOENT ? TrashEmptyingOutcome{.kind = Kind::kGone}
                           : TrashEmptyingOutcome{.kind = Kind::kFailed, .code = error};
  }
  if (!IsTrashedItem(item.facts, placement.file, placement.stamp, placement.isFolder)) return {.kind = Kind::kNotOurs};
  // A folder item is emptied by the bin's own means only: not done here.
  if (placement.isFolder) return {.kind = Kind::kFailed, .code = ENOTSUP};
  FILE_DISPOSITION_INFO dispose{.DeleteFile = TRUE};
  if (!SetFileInformationByHandle(item.handle.native(), FileDispositionInfo, &dispose, sizeof dispose)) {
    return {.kind = Kind::kFailed, .code = LastErrno()};
  }
  item.handle = {};  // the file goes as its handle closes
  DropBinRecord(stored);
  return {.kind = Kind::kEmptied, .files = 1, .bytes = item.facts.stamp.size};
}

bool StillTrashed(const TrashPlacement& placement) {
  if (!PlaceKnown(placement)) return true;  // cannot be read: counts as still there
  OpenedEntry item;
  const int error = OpenEntryByPath(StoredPath(placement), item);
  if (error == ENOENT) return false;
  return error != 0 || IsTrashedItem(item.facts, placement.file, placement.stamp, placement.isFolder);
}

}  // namespace quillfen
