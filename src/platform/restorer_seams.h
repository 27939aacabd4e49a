#pragma once

#include "platform/stamped_file.h"

namespace quillfen {

// Where tests reach into a ListedFileRestorer, handed in when it is made; a
// restorer made without them does only the restoring itself.
struct RestorerSeams {
  // The call that reads an item in the trash before it comes back (see
  // ReadStampedFile); the system's when null.
  StatxCall statx = nullptr;
};

}  // namespace quillfen
