#pragma once

#include <array>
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
    {"*.*~", true},
    {"*.il?", true},
    {"*.tds", true},
    {"*.obj", true},
    {"*.bak", true},
    {"*.dsk", false},
    {"*.~*", true},
}};

}  // namespace quillfen
