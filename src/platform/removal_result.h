#pragma once

#include <memory>

#include "platform/removal_error.h"
#include "platform/trash_placement.h"

namespace quillfen {

// What removing one file, or putting one back, came to.
struct RemovalResult {
  RemovalError error;  // its cause is kNone on success
  // On success in the trash: where the file went, which an undo needs. Null
  // for a permanent removal.
  std::shared_ptr<const TrashPlacement> trashed = nullptr;

  bool ok() const { return !error.failed(); }
};

}  // namespace quillfen
