#pragma once

#include <string_view>

#include "platform/file_identity.h"
#include "platform/folder_tree_removal.h"
#include "platform/listed_path.h"
#include "platform/removal_error.h"
#include "platform/removal_site.h"

namespace quillfen {

// Deletes the folder row `path` for good: the folder `place.name` of
// `parent`, found to be the listed folder `identity` (stamped `stamp`) and not refused
// (FolderRowRefusal). It is moved aside as a file is, checked to be still
// the listed folder in its place, emptied from the bottom up
// (RemoveFolderTree, with the pass's `steps` for the files inside) and
// removed. A stop (kStopped) or a failure inside (naming the entry) puts it
// back under its own name with what is left; where that name was taken
// meanwhile, the error says where it is (keptAs) and the journal outlives
// the pass.
RemovalError DeleteFolderRow(const RemovalSite& site, std::string_view path, int parent, const ListedPlace& place,
                             FileIdentity identity, ListedStamp stamp, const FolderRemovalSteps& steps);

}  // namespace quillfen
