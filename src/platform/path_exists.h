#pragma once

#include <string>

namespace quillfen {

// Whether anything, a link included (not followed), is at `path`.
bool PathExists(const std::string& path);

}  // namespace quillfen
