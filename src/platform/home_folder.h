#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// Whether the home folder the environment names is another user's: the
// program runs as root (sudo -E, su without "-") with a HOME that someone
// else owns. Whatever root made there (settings, state, trash folders)
// would be root's, locking that user out of their own files, so root's own
// home is used instead and the XDG variables, which name that user's
// folders, are not read.
bool HomeIsAnotherUsers();

// The user's home folder, ending with '/': $HOME when it is an absolute
// path and not another user's, otherwise the account's entry in the user
// database. Empty when neither names an absolute folder.
std::string HomeFolder();

// A per-user base folder of the desktop (XDG): $`variable` when it is an
// absolute path (and the home is the user's own), else the home folder
// followed by `underHome` (".config", ".local/share", ".local/state").
// Never ends with '/'; empty when no home is known.
std::string UserBaseFolder(const char* variable, std::string_view underHome);

}  // namespace quillfen
