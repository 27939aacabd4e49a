#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/folder_tree_removal.h"
#include "platform/removal_error.h"
#include "platform/windows/handle_chain.h"

namespace quillfen {

// Where a listed item lies below the start folder: its folder (names joined
// by '/', empty for the start folder itself) and its own name.
struct ItemPlace {
  std::string_view folder;
  std::string_view name;
};

// The place of `path` below `startFolder` (which ends with '/'), a folder
// row's trailing '/' dropped; nothing when `path` is not a plain path below
// it (outside it, the folder itself, a NUL inside).
std::optional<ItemPlace> PlaceBelow(std::string_view startFolder, std::string_view path);

// Deletes the listed item `path` for good, at `place` below the start folder
// `chain` holds: its folder reached through the chain (never through a
// reparse point, never onto another volume, held so that it cannot move),
// the item opened from that folder's handle as itself (a link or junction
// is never followed) and checked to be the listed one (`identity`, `stamp`,
// and of the listed kind: a folder row, `folderRow`, is a folder, anything
// else is not), then deleted by that handle: nothing else can be deleted in
// its place, even when it is swapped at the last moment. A row that is a
// volume's mount point is refused (kIsMountPoint), and so is a folder row
// found holding one (kHoldsMount, what is left of it staying). A folder row is
// emptied from the bottom up first (RemoveFolderTreeByHandle, with `steps`)
// and goes last; stopped or failed, it stays with what is left in it.
// `beforeDelete`, for tests: runs once the item is open and found to be the
// listed one, just before anything of it goes.
RemovalError DeleteListedItem(HandleChain& chain, std::string_view path, const ItemPlace& place, FileIdentity identity,
                              ListedStamp stamp, bool folderRow, const FolderRemovalSteps& steps,
                              const std::function<void()>& beforeDelete = {});

}  // namespace quillfen
