#pragma once

#include <string>

namespace quillfen {

// The user's home folder, ending with '/': $HOME when it is an absolute
// path, otherwise the account's entry in the user database. Empty when
// neither names an absolute folder.
std::string HomeFolder();

}  // namespace quillfen
