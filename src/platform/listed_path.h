#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/folder_chain.h"
#include "platform/listed_place.h"

namespace quillfen {

// Opens the start folder by its text, following links (the user chose it),
// into `chain` unless it is open already. Returns 0, ESTALE when it is no
// longer the folder `identity` that was searched, or an errno value.
int OpenStartFolder(const std::string& startFolder, FileIdentity identity, std::optional<FolderChain>& chain);

// Errors on the way to a file that mean something on the way changed since
// the search, a link (ELOOP), a non-folder (ENOTDIR) or a way out (EXDEV),
// become ESTALE; others stay.
int ChangedOnTheWay(int error);

}  // namespace quillfen
