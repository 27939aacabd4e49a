/*
 * Settles which home and base folders the process uses when the environment may still describe
 * another user, as sudo can leave it. HomeIsAnotherUsers is the test the rest turns on: effective
 * root with a HOME that root does not own. The lookups then pass over the environment for the user
 * database, while OwnHomeEnvironment lists matching changes for ApplyEnvironment to write.
 */
#include "platform/home_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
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
    // pw_dir points into buffer, so it is copied into the returned string before buffer is freed.
    return found->pw_dir;
  }
  return {};
}

}  // namespace

bool HomeIsAnotherUsers() {
  if (::geteuid() != 0) return false;
  const char* home = AbsoluteHomeVariable();
  struct stat st {};
  // A HOME that is unset, relative or fails stat does not count as another user's.
  return home != nullptr && ::stat(home, &st) == 0 && st.st_uid != 0;
}

std::string HomeFolder() {
  const char* home = AbsoluteHomeVariable();
  // For root, a HOME of /home/u owned by uid 1000 gives way to the account's home: /root comes
  // back as /root/.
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
  // An unknown home stays empty, since underHome alone would be a relative path.
  return home.empty() ? home : home + std::string(underHome);
}

std::vector<EnvironmentChange> OwnHomeEnvironment() {
  if (!HomeIsAnotherUsers()) return {};
  std::vector<EnvironmentChange> changes;
  std::string home = AccountHome();
  if (home.empty()) home = "/";  // nowhere of that user's, at least
  changes.push_back({.name = "HOME", .value = home});
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    if (std::getenv(variable) != nullptr) changes.push_back({.name = variable, .value = std::nullopt});
  }
  const std::string ownRuntime = "/run/user/" + std::to_string(::geteuid());
  struct stat st {};
  // lstat, so that a link at this path is not taken for root's own folder.
  const bool ownRuntimeThere = ::lstat(ownRuntime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
    struct stat rt {};
    if (::stat(runtime, &rt) != 0 || rt.st_uid != 0) {
      changes.push_back(
          {.name = "XDG_RUNTIME_DIR", .value = ownRuntimeThere ? std::optional(ownRuntime) : std::nullopt});
    }
  } else if (ownRuntimeThere) {
    changes.push_back({.name = "XDG_RUNTIME_DIR", .value = ownRuntime});
  }
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    // Where root's own session bus listens; where none does, connecting
    // fails and nothing is launched.
    changes.push_back({.name = "DBUS_SESSION_BUS_ADDRESS", .value = "unix:path=" + ownRuntime + "/bus"});
  }
  return changes;
}

// setenv and unsetenv can race with getenv in another thread, so call this while no other thread
// reads the environment.
void ApplyEnvironment(std::span<const EnvironmentChange> changes) {
  for (const EnvironmentChange& change : changes) {
    if (change.value) {
      ::setenv(change.name.c_str(), change.value->c_str(), 1);
    } else {
      ::unsetenv(change.name.c_str());
    }
  }
}

}  // namespace quillfen
