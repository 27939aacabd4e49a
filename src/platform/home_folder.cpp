#include "platform/home_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quillfen {
namespace {

const char* AbsoluteHomeVariable() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? home : nullptr;
}

// The account's home in the user database, or empty.
std::string AccountHome() {
  // The reentrant lookup: a search's worker may ask while the window does.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

bool HomeIsAnotherUsers() {
  if (::geteuid() != 0) return false;
  const char* home = AbsoluteHomeVariable();
  struct stat st {};
  return home != nullptr && ::stat(home, &st) == 0 && st.st_uid != 0;
}

std::string HomeFolder() {
  const char* home = AbsoluteHomeVariable();
  std::string folder = home != nullptr && !HomeIsAnotherUsers() ? std::string(home) : AccountHome();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string UserBaseFolder(const char* variable, std::string_view underHome) {
  // A relative value is invalid and ignored, as the XDG rules say.
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/' && !HomeIsAnotherUsers()) {
    return value;
  }
  const std::string home = HomeFolder();
  return home.empty() ? home : home + std::string(underHome);
}

}  // namespace quillfen
