#pragma once

#include <string>

namespace quillfen {

struct RemovalResult {
  int code = 0;       // 0 on success; an errno value otherwise
  std::string error;  // on failure: the file and the system's reason, for the user
};

// Removes one listed file: moved to the desktop's trash when `recycle` is set,
// deleted outright otherwise. Never removes a directory; a symbolic link is
// removed itself, never its target. A file that cannot go to the trash is kept
// and the failure reported. `path` is taken as raw bytes.
RemovalResult RemoveFile(const std::string& path, bool recycle);

}  // namespace quillfen
