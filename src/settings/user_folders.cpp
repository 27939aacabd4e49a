/*
 * Supplies the POSIX answers that the choice of settings file depends on.
 */
#include "settings/settings_location.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/home_folder.h"

namespace quillfen {

std::string UserConfigHome() { return UserBaseFolder("XDG_CONFIG_HOME", ".config"); }

bool FolderWritable(const std::string& folder) {
  // Creating a file takes both write and search permission on its folder, tested here for the
  // effective user.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace quillfen
