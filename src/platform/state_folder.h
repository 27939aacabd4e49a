#pragma once

#include <string>

namespace quillfen {

// The program's per-user state folder, $XDG_STATE_HOME/quillfen (by default
// ~/.local/state/quillfen), where removal journals are kept; empty when no
// home is known. Under root with another user's HOME it is root's own.
std::string StateFolder();

}  // namespace quillfen
