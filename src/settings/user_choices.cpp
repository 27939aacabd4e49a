/*
 * Moves the user's choices between a UserChoices and the settings file. Loading takes one snapshot
 * and looks each key up in it, with the struct's initial values as fallbacks for most of them.
 * Saving fills an array of views, the fixed table rows first and the optional keys after them, and
 * hands it to the file in a single WriteValues call.
 */
#include "settings/user_choices.h"

#include <charconv>
#include <string>

namespace quillfen {
namespace {

// Whole days, blanks around them allowed, within the filter's range; else 0.
int ParseIdleDays(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  int days = 0;
  // from_chars takes no '+' and stops at the first byte that is not a digit, so "12x" leaves end
  // short of the text and gives 0, as do empty text, "-1", "36501" and a number too large for int.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (error != std::errc() || end != text.data() + text.size() || days < 0 || days > kMaxIdleDays) return 0;
  return days;
}

// Whether the file holds `key`. A value holds no line break, so a missing
// key reads as one.
bool Holds(const IniFile& ini, const ChoiceKey& key) {
  return ini.Read().ReadString(key.section, key.key, "\n") != "\n";
}

}  // namespace

UserChoices LoadChoices(const IniFile& ini) {
  // Every lookup below uses this one snapshot, so the choices cannot mix two states of the file.
  const IniSnapshot file = ini.Read();
  UserChoices c;
  const auto read = [&file](std::size_t row, bool fallback) {
    return file.ReadBool(kChoiceKeys[row].section, kChoiceKeys[row].key, fallback);
  };
  for (std::size_t i = 0; i < c.masks.size(); ++i) c.masks[i] = read(i, c.masks[i]);
  c.searchSubdir = read(kSearchSubdirKey, c.searchSubdir);
  c.custom = read(kCustomKey, c.custom);
  c.customType = file.ReadString(kChoiceKeys[kCustomTypeKey].section, kChoiceKeys[kCustomTypeKey].key, c.customType);
  c.allowUndo = read(kAllowUndoKey, c.allowUndo);
  c.lastFolder = file.ReadString(kLastFolderKey.section, kLastFolderKey.key, "");
  c.oneFileSystem = file.ReadBool(kOneFileSystemKey.section, kOneFileSystemKey.key, c.oneFileSystem);
  c.idleDays = ParseIdleDays(file.ReadString(kIdleDaysKey.section, kIdleDaysKey.key, ""));
  return c;
}

bool KeepableFolder(std::string_view folder) {
  return !folder.empty() && folder.size() <= IniFile::kMaxTextBytes &&
         folder.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void SaveChoices(IniFile& ini, const UserChoices& choices) {
  // Room for the table rows plus the three optional keys; a further optional key needs a larger
  // array.
  std::array<IniValue, kChoiceKeys.size() + 3> values;
  // The table rows fill the slots below count, and each optional key written takes the next one.
  std::size_t count = kChoiceKeys.size();
  const auto set = [&values](std::size_t row, std::string_view value) {
    values[row] = {.section = kChoiceKeys[row].section, .key = kChoiceKeys[row].key, .value = value};
  };
  const auto flag = [](bool on) { return on ? std::string_view("1") : std::string_view("0"); };
  for (std::size_t i = 0; i < choices.masks.size(); ++i) set(i, flag(choices.masks[i]));
  set(kSearchSubdirKey, flag(choices.searchSubdir));
  set(kCustomKey, flag(choices.custom));
  set(kCustomTypeKey, choices.customType);
  set(kAllowUndoKey, flag(choices.allowUndo));
  // Off and never set, the file stays the eleven keys of a first run. A
  // value holds no line break, so a missing key reads as one.
  if (choices.oneFileSystem || ini.Read().ReadString(kOneFileSystemKey.section, kOneFileSystemKey.key, "\n") != "\n") {
    values[count++] = {
        .section = kOneFileSystemKey.section, .key = kOneFileSystemKey.key, .value = flag(choices.oneFileSystem)};
  }
  // The array holds only views, so this string must live until WriteValues has run.
  const std::string idleDays = std::to_string(choices.idleDays);
  // A 0 must replace a number already stored: with 14 in the file and 0 chosen, leaving the key
  // out would bring 14 back at the next load.
  if (choices.idleDays != 0 || Holds(ini, kIdleDaysKey))
    values[count++] = {.section = kIdleDaysKey.section, .key = kIdleDaysKey.key, .value = idleDays};
  if (KeepableFolder(choices.lastFolder)) {
    values[count++] = {.section = kLastFolderKey.section, .key = kLastFolderKey.key, .value = choices.lastFolder};
  }
  // Only the first count slots are passed, so the unfilled ones at the end are not written as
  // empty entries.
  ini.WriteValues(std::span<const IniValue>(values.data(), count));
}

}  // namespace quillfen
