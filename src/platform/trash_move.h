#pragma once

#include <memory>
#include <string>

#include "platform/listed_path.h"
#include "platform/removal_site.h"
#include "platform/trash_directory.h"
#include "platform/trash_placement.h"
#include "platform/user_trash.h"

namespace quillfen {

// Moves the entry `place.name` of `parent` into the trash of its own file
// system (UserTrash::MoveIn) if it is still `item`, the journal noting its
// name there just before the move. Once it moved, its folder is checked to
// be still in its place below the start folder: one moved out takes it back
// (kNotListedFile), as the file there is no longer the listed path's and its
// info file would lie. Otherwise as MoveIn; on success `placed` holds where
// it went, stamped as the item stands just after the move. Where what moved
// could not go back (its name taken), `keptAs` says where it is.
TrashMoveOutcome MoveToTrash(UserTrash& trash, const RemovalSite& site, int parent, const ListedPlace& place, const TrashItem& item,
                std::shared_ptr<const TrashPlacement>& placed, std::string& keptAs);

}  // namespace quillfen
