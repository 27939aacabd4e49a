#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/folder_chain.h"

namespace quillfen {

// Where a listed path lies below the start folder of its search.
struct ListedPlace {
  std::string_view relative;  // the whole path below the start folder
  std::string_view folder;    // its folder part, empty for the start folder itself
  std::string name;           // the entry's name in that folder
};

// Splits `path` at `startFolder` (which ends with '/'); nothing when `path` is
// not a plain path below it (outside it, the folder itself, a NUL inside, an
// empty, "." or ".." name; names on the way are checked as they are opened).
std::optional<ListedPlace> SplitListedPath(std::string_view startFolder, std::string_view path);

// Opens the start folder by its text, following links (the user chose it),
// into `chain` unless it is open already. Returns 0, ESTALE when it is no
// longer the folder `identity` that was searched, or an errno value.
int OpenStartFolder(const std::string& startFolder, FileIdentity identity, std::optional<FolderChain>& chain);

// Errors on the way to a file that mean something on the way changed since
// the search, a link (ELOOP), a non-folder (ENOTDIR) or a way out (EXDEV),
// become ESTALE; others stay.
int ChangedOnTheWay(int error);

}  // namespace quillfen
