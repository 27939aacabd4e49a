/*
 * Decides where Setting.ini lives. InstalledProgram and ChooseSettingsLocation work only from
 * their arguments, while ThisProgramInstalled and SettingsFileLocation gather the real folder and
 * its writability and pass them in, so both answers rest on the same rule.
 */
#include "settings/settings_location.h"

#include "platform/program_path.h"

namespace quillfen {

bool InstalledProgram(const std::string& programFolder, bool programFolderWritable) {
  return programFolder.starts_with("/usr/") || !programFolderWritable;
}

SettingsLocation ChooseSettingsLocation(const std::string& programFolder, bool programFolderWritable,
                                        const std::string& configHome) {
  // Joined without a separator, so the folder must end with '/': "/opt/q/" gives
  // "/opt/q/Setting.ini".
  SettingsLocation beside(programFolder + "Setting.ini");
  if (!InstalledProgram(programFolder, programFolderWritable)) return beside;
  if (configHome.empty()) {
    beside.readOnly = true;
    return beside;
  }
  // "/home/u/.config" with or without a final '/' gives "/home/u/.config/quillfen/Setting.ini".
  SettingsLocation perUser(configHome + (configHome.ends_with('/') ? "" : "/") + "quillfen/Setting.ini");
  perUser.readFallback = beside.path;
  perUser.makeFolder = true;
  return perUser;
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
