#pragma once

#include <string>

namespace quillfen {

// Where the settings file is kept.
struct SettingsLocation {
  // A file kept at `path` alone; implicit, as a plain path is such a location.
  SettingsLocation(std::string path) : path(std::move(path)) {}

  std::string path;          // written here, and read from here once it exists
  std::string readFallback;  // read instead while `path` does not exist; empty for none
  bool makeFolder = false;   // the first write makes the folders above `path`
};

// Setting.ini of a program in `programFolder` (which ends with '/'): beside
// the program when that folder is writable, as a portable copy keeps it.
// Otherwise, as for an installed program, in `configHome`/quillfen/, read
// from beside the program until the first save there. Without a
// `configHome`, beside the program.
SettingsLocation ChooseSettingsLocation(const std::string& programFolder, bool programFolderWritable,
                                        const std::string& configHome);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, otherwise .config in the home folder ($HOME, or the user database's
// entry when HOME is unset or empty). Empty when there is no home folder.
std::string UserConfigHome();

// Whether this process may create files in `folder`.
bool FolderWritable(const std::string& folder);

// Where this program keeps its settings.
SettingsLocation SettingsFileLocation();

}  // namespace quillfen
