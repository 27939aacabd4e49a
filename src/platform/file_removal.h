#pragma once

#include <string>

#include "platform/removal_result.h"

namespace quillfen {

// Removes one file named by its full path, for callers that have no search
// identity for it: the file's folder is taken as the start folder and the
// file as it is now, then removed as ListedFileRemover does (deleted outright,
// or into the trash when `recycle` is set; a folder is refused, a link removed
// itself, a file no trash can take kept). `path` is taken as raw bytes.
RemovalResult RemoveFile(const std::string& path, bool recycle);

}  // namespace quillfen
