#pragma once

#include <string_view>

namespace quillfen {

// What one trimmed custom mask asks for. A mask ending in '/' names folders
// by the name before it ("__pycache__/"); with a leading '!' as well
// ("!.git/"), folders the walk never enters. Every other mask names files, so
// a '/' anywhere else leaves a file mask that matches nothing, as before.
struct ParsedMask {
  enum class Kind { kFile, kFolder, kNeverEntered };
  Kind kind = Kind::kFile;
  // The name part, matched with the file masks' wildcard rules. For folder
  // kinds it never holds '/'; when empty, the mask matches nothing (an empty
  // file mask keeps its old meaning, "*.*").
  std::string_view name;
};

ParsedMask ParseMask(std::string_view mask);

}  // namespace quillfen
