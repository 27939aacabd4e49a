#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/built_in_masks.h"
#include "settings/ini_file.h"
#include "settings/settings_location.h"

namespace quillfen {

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
};

struct ChoiceKey {
  std::string_view section;
  std::string_view key;
};

// Where each choice lives in Setting.ini, in the order it is read and
// written: the seven masks (their keys are the masks themselves), then
// SearchSubdir, Custom, CustomType and allowUndo.
inline constexpr std::array<ChoiceKey, 11> kChoiceKeys{{
    {"SearchType", kBuiltInMasks[0].mask},
    {"SearchType", kBuiltInMasks[1].mask},
    {"SearchType", kBuiltInMasks[2].mask},
    {"SearchType", kBuiltInMasks[3].mask},
    {"SearchType", kBuiltInMasks[4].mask},
    {"SearchType", kBuiltInMasks[5].mask},
    {"SearchType", kBuiltInMasks[6].mask},
    {"SearchType", "SearchSubdir"},
    {"SearchType", "Custom"},
    {"SearchType", "CustomType"},
    {"Recycle", "allowUndo"},
}};
inline constexpr std::size_t kSearchSubdirKey = 7;
inline constexpr std::size_t kCustomKey = 8;
inline constexpr std::size_t kCustomTypeKey = 9;
inline constexpr std::size_t kAllowUndoKey = 10;

// Where an installed copy keeps the folder of its last search, written after
// the eleven choices.
inline constexpr ChoiceKey kLastFolderKey{"SearchType", "LastFolder"};

// Whether `folder` can be kept as LastFolder and read back as it is: not
// empty, within the longest text a read gives, and on one line (a value
// ends at a line break or NUL).
bool KeepableFolder(std::string_view folder);

// Reads every choice from one read of the file; a missing value keeps its
// default.
UserChoices LoadChoices(const IniFile& ini);

// Writes every choice in one replace of the file, keys in table order, then
// LastFolder when it is keepable (see KeepableFolder; otherwise the file's
// value stays). Throws IniWriteError, and then nothing has been written.
void SaveChoices(IniFile& ini, const UserChoices& choices);

}  // namespace quillfen
