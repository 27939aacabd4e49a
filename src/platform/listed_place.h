#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillfen {

// Where a listed path lies below the start folder of its search.
struct ListedPlace {
  std::string_view relative;  // the whole path below the start folder
  std::string_view folder;    // its folder part, empty for the start folder itself
  std::string name;           // the entry's name in that folder
};

// Splits `path` at `startFolder` (which ends with '/'); nothing when `path` is
// not a plain path below it (outside it, the folder itself, a NUL inside, an
// empty, "." or ".." name; names on the way are checked as they are opened).
std::optional<ListedPlace> SplitListedPath(std::string_view startFolder, std::string_view path);

}  // namespace quillfen
