#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/built_in_masks.h"
#include "settings/ini_file.h"
#include "settings/settings_location.h"

namespace quillfen {

// The most days an idle filter may ask for (a century), in Setting.ini and
// from either front end.
inline constexpr int kMaxIdleDays = 36500;

// The user's choices kept between runs, with their first-run values.
struct UserChoices {
  // Ticks of the seven built-in masks, in the order of kChoiceKeys.
  std::array<bool, kBuiltInMasks.size()> masks = DefaultTicks();
  bool searchSubdir = true;
  bool custom = false;
  std::string customType = "*.*";
  bool allowUndo = true;
  // The folder of the last search, as raw bytes; kept by an installed copy
  // only. Empty when there is none. Saved only when not empty.
  std::string lastFolder;
  // Whether a search keeps to the searched folder's file system; kept in a
  // section of Quillfen's own (kOneFileSystemKey). Off in a file without it.
  bool oneFileSystem = false;
  // Lists only rows whose project has been idle this many days, 0 = every
  // row (kIdleDaysKey, beside OneFileSystem). A value that is no whole
  // number of days within kMaxIdleDays reads as 0.
  int idleDays = 0;
};

struct ChoiceKey {
  std::string_view section;
  std::string_view key;
};

// The rows of kChoiceKeys, in the order the choices are read and written:
// row i < kBuiltInMasks.size() is the mask kBuiltInMasks[i], then these.
enum ChoiceRow : std::size_t {
  kSearchSubdirKey = kBuiltInMasks.size(),
  kCustomKey,
  kCustomTypeKey,
  kAllowUndoKey,
  kChoiceKeyCount,
};

// Where each choice lives in Setting.ini, by ChoiceRow: the masks' keys are
// the masks themselves.
constexpr std::array<ChoiceKey, kChoiceKeyCount> ChoiceKeys() {
  std::array<ChoiceKey, kChoiceKeyCount> keys{};
  for (std::size_t i = 0; i < kBuiltInMasks.size(); ++i)
    keys[i] = {.section = "SearchType", .key = kBuiltInMasks[i].mask};
  keys[kSearchSubdirKey] = {.section = "SearchType", .key = "SearchSubdir"};
  keys[kCustomKey] = {.section = "SearchType", .key = "Custom"};
  keys[kCustomTypeKey] = {.section = "SearchType", .key = "CustomType"};
  keys[kAllowUndoKey] = {.section = "Recycle", .key = "allowUndo"};
  return keys;
}
inline constexpr std::array<ChoiceKey, kChoiceKeyCount> kChoiceKeys = ChoiceKeys();

// Where an installed copy keeps the folder of its last search, written after
// the eleven choices.
inline constexpr ChoiceKey kLastFolderKey{.section = "SearchType", .key = "LastFolder"};

// Whether `folder` can be kept as LastFolder and read back as it is: not
// empty, within the longest text a read gives, and on one line (a value
// ends at a line break or NUL).
// Quillfen's own choices, in a section apart from the eleven, written after them.
inline constexpr ChoiceKey kOneFileSystemKey{.section = "Quillfen", .key = "OneFileSystem"};
inline constexpr ChoiceKey kIdleDaysKey{.section = "Quillfen", .key = "IdleDays"};

bool KeepableFolder(std::string_view folder);

// Reads every choice from one read of the file; a missing value keeps its
// default.
UserChoices LoadChoices(const IniFile& ini);

// Writes every choice in one replace of the file, keys in table order, then
// OneFileSystem when it is on or the file already holds it, IdleDays
// likewise when it is not 0 or already there, then LastFolder
// when it is keepable (see KeepableFolder; otherwise the file's value
// stays). Throws IniWriteError, and then nothing has been written.
void SaveChoices(IniFile& ini, const UserChoices& choices);

}  // namespace quillfen
