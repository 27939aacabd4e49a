#pragma once

#include <cstdint>

#include "core/folder_table.h"

namespace quillfen {

// Why a row is known, before any pass, not to be removable: such a row is
// marked in the list, left out of select-all, and skipped by a pass (which
// says how many it skipped) rather than stopping it.
enum class Unremovable : std::uint8_t {
  No,
  MountInside,  // a folder row that is, or holds, another file system's mount point
};

// What the search learnt of a row: `contents` for a folder row, null for a file.
inline Unremovable UnremovableReason(const FolderContents* contents) {
  return contents != nullptr && contents->holdsMount ? Unremovable::MountInside : Unremovable::No;
}

}  // namespace quillfen
