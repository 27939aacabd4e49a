#pragma once

#include <functional>

#include "platform/folder_tree_removal.h"
#include "platform/stamped_file.h"

namespace quillfen {

// Where tests reach into a ListedFileRemover, handed in when it is made; a
// remover made without them does only the removal itself.
struct RemoverSeams {
  // The statx call that reads a listed item's stamp before it moves, and a
  // file's just after it moved to the trash (see ReadStampedFile); the
  // system's when null.
  StatxCall statx = nullptr;
  // The unlinkat calls that delete inside a folder row; the system's when empty.
  UnlinkatFunction unlinkInside = {};
  // Runs after the listed file was found at its place and just before the
  // step that removes it (the move aside before the unlink, or the move
  // into the trash).
  std::function<void()> beforeLastStep = {};
  // Runs just after that step (the move aside, or the move into the trash),
  // before what was moved is checked.
  std::function<void()> afterLastStep = {};
  // Runs when a move into the trash has made its info file, before it
  // writes a byte to it.
  std::function<void()> infoMade = {};
  // Runs each time the pass's journal has a new file open, before it is
  // locked and before it has a name.
  std::function<void()> journalOpened = {};
};

}  // namespace quillfen
