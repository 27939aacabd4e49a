#include "settings/settings_location.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/program_path.h"

namespace quillfen {

bool InstalledProgram(const std::string& programFolder, bool programFolderWritable) {
  return programFolder.starts_with("/usr/") || !programFolderWritable;
}

SettingsLocation ChooseSettingsLocation(const std::string& programFolder, bool programFolderWritable,
                                        const std::string& configHome) {
  SettingsLocation beside(programFolder + "Setting.ini");
  if (!InstalledProgram(programFolder, programFolderWritable)) return beside;
  if (configHome.empty()) {
    beside.readOnly = true;
    return beside;
  }
  SettingsLocation perUser(configHome + (configHome.ends_with('/') ? "" : "/") + "quillfen/Setting.ini");
  perUser.readFallback = beside.path;
  perUser.makeFolder = true;
  return perUser;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = ::getpwuid(::geteuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  std::string folder(home);
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

std::string UserConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const std::string home = HomeFolder();
  return home.empty() ? home : home + ".config";
}

bool FolderWritable(const std::string& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool ThisProgramInstalled() {
  const std::string folder = ProgramFolder();
  return InstalledProgram(folder, FolderWritable(folder));
}

SettingsLocation SettingsFileLocation() {
  const std::string folder = ProgramFolder();
  return ChooseSettingsLocation(folder, FolderWritable(folder), UserConfigHome());
}

}  // namespace quillfen
