#pragma once

#include <cstddef>
#include <unordered_map>

#include "platform/announced_removals.h"
#include "platform/file_identity.h"
#include "platform/windows/handle_chain.h"
#include "platform/windows/held_folders.h"

namespace quillfen {

// What a ListedFileRemover holds on Windows, for one pass on one thread.
struct WindowsRemoverParts {
  // The folders from the start folder down to the last item's, held so that
  // none of them can move while the pass works in them.
  HandleChain folders;
  // The folders a move into the recycle bin holds while the shell works.
  HeldFolders recycling;
  // The files this remover removed, each with a hash of the path it was
  // removed under, so that a file listed under two paths counts as removed
  // at its second (a hash that clashes only reports a row not found).
  std::unordered_map<FileIdentity, std::size_t> removed;
  // A trash pass's journal and its order (a permanent pass keeps none).
  AnnouncedRemovals announced;
};

}  // namespace quillfen
