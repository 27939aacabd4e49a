#include "platform/path_exists.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace quillfen {

// A reparse point's own attributes: GetFileAttributesW never follows one.
bool PathExists(const std::string& path) { return GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace quillfen
