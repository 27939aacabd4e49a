#include "platform/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quillfen {

std::string HomeFolder() {
  std::string folder;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = home;
  } else {
    // The reentrant lookup: a search's worker may ask while the window does.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
      folder = found->pw_dir;
    }
  }
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace quillfen
