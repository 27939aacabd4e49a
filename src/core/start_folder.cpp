/*
 * Appends '/' unless the text already ends in one; empty becomes "/".
 */
#include "core/start_folder.h"

namespace quillfen {

std::string WithTrailingSeparator(std::string_view folder) {
  std::string result(folder);
  if (result.empty() || result.back() != '/') result += '/';
  return result;
}

}  // namespace quillfen
