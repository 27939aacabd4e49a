#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// One change of the process's environment: `name` set to `value`, or
// removed when there is none.
struct EnvironmentChange {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const EnvironmentChange&) const = default;
};

// What the environment must change to so that every library the process
// loads (Qt's paths, the session bus, fonts) keeps to root's own home as
// our code does: nothing unless HomeIsAnotherUsers(). HOME becomes the
// account's home; the XDG base variables, which name the other user's
// folders, go; so does a runtime folder that is not root's (root's own,
// /run/user/0, is named where it exists); and with no session bus named,
// root's own is, so that the bus library never launches one (which writes
// ~/.dbus in whatever home it is given).
std::vector<EnvironmentChange> OwnHomeEnvironment();

// Makes the changes. Only before any other thread runs: the environment
// has no lock.
void ApplyEnvironment(std::span<const EnvironmentChange> changes);

}  // namespace quillfen
