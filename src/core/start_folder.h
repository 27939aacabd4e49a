#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// The folder text as the start of every row's path: with a trailing '/'.
std::string WithTrailingSeparator(std::string_view folder);

}  // namespace quillfen
