#pragma once

#include <cstddef>

#include "platform/folder_place_check.h"
#include "platform/remover_seams.h"

namespace quillfen {

class RemovalJournal;

// What the parts of one remover share as an entry goes: the journal that
// names each step before it happens (null when the pass keeps none) and the
// entry's record in it, the check that the entry's folder is still in its
// place, and the seams tests reach in through.
struct RemovalSite {
  RemovalJournal* journal = nullptr;
  std::size_t index = 0;
  FolderPlaceCheck& place;
  const RemoverSeams& seams;
};

}  // namespace quillfen
