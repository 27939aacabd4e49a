#pragma once

#include <functional>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/removal_result.h"
#include "platform/windows/held_folders.h"

namespace quillfen {

// One listed item for the Recycle Bin: the start folder of its search (the
// program's form, ending with '/') and that folder's identity then, the
// listed path (a folder row's ending with '/'), and what the search saw of
// the item.
struct RecycleRequest {
  std::string_view startFolder;
  FileIdentity startIdentity;
  std::string_view path;
  FileIdentity identity;
  ListedStamp stamp;
};

// The trash side of a removal on Windows. The item's folder is reached from
// the start folder through handles, no reparse point entered, and held so
// (HeldFolders) while the shell moves the item: none of the folders on its
// path can be renamed or replaced meanwhile, so the path the shell is given
// names the place that was checked. The item is opened as itself and checked
// to be the listed one (identity, kind and stamp) before the shell is
// called; it is held open through the call, and where the system can say
// where the handle's file went, that is where the placement says it is.
//
// The result: kNotInStartFolder, kStartFolderChanged, kNotListedFile (a
// reparse point or a non-folder on the way, another item under the name),
// kNoTrash (the bin refused it, or the shell left it in place: it is kept,
// never deleted), or the system's errno value (kSystem). On success a
// placement: where the item lies in the bin (or the bin as a whole,
// kShellRecycleBin, when the system cannot say), the item's identity and
// stamp and its folder's identity, which an undo checks. `beforeShell`, for
// tests: runs once the checks are done, just before the shell is called.
RemovalResult RecycleListed(const RecycleRequest& request, HeldFolders& folders,
                            const std::function<void()>& beforeShell = {});

}  // namespace quillfen
