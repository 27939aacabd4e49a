#pragma once

#include <cstdint>

#include "core/folder_table.h"
#include "core/guard_table.h"

namespace quillfen {

// Why a row is known, before any pass, not to be removable: such a row is
// marked in the list, left out of select-all, and skipped by a pass (which
// says how many it skipped) rather than stopping it. A guarded row, besides,
// can never be selected in the list.
enum class Unremovable : std::uint8_t {
  No,
  MountInside,   // a folder row that is, or holds, another file system's mount point
  Tracked,       // guarded: a file tracked by its Git repository
  HoldsTracked,  // guarded: a folder holding a tracked file
  OwnGit,        // guarded: a folder holding a `.git` of its own
  KeepFile,      // guarded: in, below or holding a `.quillfen-keep`
  IndexUnread,   // guarded: in a Git work tree whose index could not be read
};

// What the search learnt of a row: `contents` for a folder row, null for a
// file; its guard, if it has one, comes first.
inline Unremovable UnremovableReason(const FolderContents* contents, Guard guard = Guard::None) {
  switch (guard) {
    case Guard::None:
      break;
    case Guard::Tracked:
      return Unremovable::Tracked;
    case Guard::HoldsTracked:
      return Unremovable::HoldsTracked;
    case Guard::OwnGit:
      return Unremovable::OwnGit;
    case Guard::KeepFile:
      return Unremovable::KeepFile;
    case Guard::IndexUnread:
      return Unremovable::IndexUnread;
  }
  return contents != nullptr && contents->holdsMount ? Unremovable::MountInside : Unremovable::No;
}

// Whether the reason is a guard.
inline bool IsGuard(Unremovable reason) { return reason != Unremovable::No && reason != Unremovable::MountInside; }

}  // namespace quillfen
