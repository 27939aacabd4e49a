#pragma once

#include <string>

#include "platform/home_folder.h"

namespace quillfen {

// Where the settings file is kept.
struct SettingsLocation {
  // A file kept at `path` alone; implicit, as a plain path is such a location.
  SettingsLocation(std::string path) : path(std::move(path)) {}

  std::string path;          // written here, and read from here once it exists
  std::string readFallback;  // read instead while `path` does not exist; empty for none
  bool makeFolder = false;   // the first write makes the folders above `path`
  bool readOnly = false;     // every write fails: there is nowhere to keep the file
};

// Whether the program in `programFolder` (which ends with '/') is installed
// for everyone rather than a portable copy: it lies under /usr/, or its
// folder is not writable. Root can write /usr/bin, so writability alone
// would make root's copy portable.
bool InstalledProgram(const std::string& programFolder, bool programFolderWritable);

// Setting.ini of a program in `programFolder` (which ends with '/'): beside
// a portable copy. An installed program (see InstalledProgram) never writes
// beside itself: its file is in `configHome`/quillfen/, read from beside the
// program until the first save there; without a `configHome` the file
// beside it is only read, and every save fails.
SettingsLocation ChooseSettingsLocation(const std::string& programFolder, bool programFolderWritable,
                                        const std::string& configHome);

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, otherwise .config in the home folder ($HOME, or the user database's
// entry when HOME is unset or empty); on Windows %APPDATA% (the roaming
// profile's folder), else AppData/Roaming in the profile. Empty when there
// is no home folder. (user_folders.cpp; windows/user_folders.cpp)
std::string UserConfigHome();

// Whether this process may create files in `folder`.
bool FolderWritable(const std::string& folder);

// Whether this program is installed (see InstalledProgram).
bool ThisProgramInstalled();

// Where this program keeps its settings.
SettingsLocation SettingsFileLocation();

}  // namespace quillfen
