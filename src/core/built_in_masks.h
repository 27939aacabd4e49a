#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quillfen {

// One of the seven built-in masks. Its text is at once the caption of its
// check box, the mask the search uses and its key in Setting.ini's
// "SearchType" section.
struct BuiltInMask {
  std::string_view mask;
  bool tickedByDefault;
};

// In the order of their check boxes, which is also the order they are searched,
// read and written in.
inline constexpr std::array<BuiltInMask, 7> kBuiltInMasks{{
    {.mask = "*.*~", .tickedByDefault = true},
    {.mask = "*.il?", .tickedByDefault = true},
    {.mask = "*.tds", .tickedByDefault = true},
    {.mask = "*.obj", .tickedByDefault = true},
    {.mask = "*.bak", .tickedByDefault = true},
    {.mask = "*.dsk", .tickedByDefault = false},
    {.mask = "*.~*", .tickedByDefault = true},
}};

// Their ticks on a first run.
constexpr std::array<bool, kBuiltInMasks.size()> DefaultTicks() {
  std::array<bool, kBuiltInMasks.size()> ticks{};
  for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i] = kBuiltInMasks[i].tickedByDefault;
  return ticks;
}

}  // namespace quillfen
