#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillfen {

// A named list of masks for one kind of project, in the custom list's own
// syntax, so that what it does can be read and edited where it is used.
struct Preset {
  std::string_view name;         // what --preset and the window's menu call it
  std::string_view description;  // one line: what it catches
  std::string_view masks;        // separated by ';'
};

// Every preset, in the order they are offered.
std::span<const Preset> Presets();

// The preset called `name` (exactly), or null.
const Preset* FindPreset(std::string_view name);

// The custom list `list` with each mask of `masks` it lacks added at its end,
// ';' between: a mask already there, blanks aside, is not added again.
std::string WithMasksAdded(std::string_view list, std::string_view masks);

}  // namespace quillfen
