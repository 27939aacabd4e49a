#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"

namespace quillfen {

// Where the user's home trash is, as the environment says now:
// $XDG_DATA_HOME/Trash when XDG_DATA_HOME is absolute, else
// $HOME/.local/share/Trash (the account's home when HOME is not absolute).
// The folder need not exist.
std::string HomeTrashFolder();

// Whether an entry named `name` at the top of a mounted file system is a
// trash of some user there: ".Trash", or ".Trash-" followed by decimal digits.
bool IsTopTrashName(std::string_view name);

// Whether the folder `canonical` (absolute, without links, ending with '/')
// is a trash or lies inside one: the home trash `homeTrash` (in the same
// form, or empty when there is none), or a top trash of one of `mountPoints`,
// the mount points that are `canonical` or one of its parent folders.
bool LiesInTrash(std::string_view canonical, std::string_view homeTrash, const std::vector<std::string>& mountPoints);

// The identities of trash folders, so that a walk knows them under any other
// path (a bind mount's): the home trash `homeTrash` (followed when a link;
// none when empty), and every trash at the top of each folder of `tops`
// (".Trash-<digits>", and ".Trash/<digits>" of the shared trash), each with
// its "files" and "info". Folders that are missing or cannot be read are
// left out; each identity is listed once.
std::vector<FileIdentity> TrashFolderIdentities(const std::string& homeTrash, const std::vector<std::string>& tops);

}  // namespace quillfen
