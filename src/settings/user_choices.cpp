#include "settings/user_choices.h"

#include "platform/program_path.h"

namespace quillfen {

UserChoices LoadChoices(const IniFile& ini) {
  UserChoices c;
  for (std::size_t i = 0; i < c.masks.size(); ++i) {
    c.masks[i] = ini.ReadBool(kChoiceKeys[i].section, kChoiceKeys[i].key, c.masks[i]);
  }
  const auto read = [&ini](std::size_t row, bool fallback) {
    return ini.ReadBool(kChoiceKeys[row].section, kChoiceKeys[row].key, fallback);
  };
  c.searchSubdir = read(kSearchSubdirKey, c.searchSubdir);
  c.custom = read(kCustomKey, c.custom);
  c.customType = ini.ReadString(kChoiceKeys[kCustomTypeKey].section, kChoiceKeys[kCustomTypeKey].key,
                                c.customType);
  c.allowUndo = read(kAllowUndoKey, c.allowUndo);
  return c;
}

void SaveChoices(IniFile& ini, const UserChoices& choices) {
  for (std::size_t i = 0; i < choices.masks.size(); ++i) {
    ini.WriteBool(kChoiceKeys[i].section, kChoiceKeys[i].key, choices.masks[i]);
  }
  const auto write = [&ini](std::size_t row, bool value) {
    ini.WriteBool(kChoiceKeys[row].section, kChoiceKeys[row].key, value);
  };
  write(kSearchSubdirKey, choices.searchSubdir);
  write(kCustomKey, choices.custom);
  ini.WriteString(kChoiceKeys[kCustomTypeKey].section, kChoiceKeys[kCustomTypeKey].key,
                  choices.customType);
  write(kAllowUndoKey, choices.allowUndo);
}

std::string SettingsFilePath() { return ProgramFolder() + "Setting.ini"; }

}  // namespace quillfen
