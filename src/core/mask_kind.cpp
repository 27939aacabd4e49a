#include "core/mask_kind.h"

namespace quillfen {

ParsedMask ParseMask(std::string_view mask) {
  if (mask.empty() || mask.back() != '/') return {.kind = ParsedMask::Kind::kFile, .name = mask};
  std::string_view name = mask.substr(0, mask.size() - 1);
  ParsedMask::Kind kind = ParsedMask::Kind::kFolder;
  if (!name.empty() && name.front() == '!') {
    kind = ParsedMask::Kind::kNeverEntered;
    name.remove_prefix(1);
  }
  // "a/b/" names no single folder: it matches nothing, as a file mask with a
  // '/' does.
  if (name.find('/') != std::string_view::npos) return {.kind = ParsedMask::Kind::kFile, .name = mask};
  return {.kind = kind, .name = name};
}

}  // namespace quillfen
