#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/removal_error.h"

struct stat;  // the system's, known to the .cpp alone

namespace quillfen {

// The one rule for a folder row, whichever way it goes (into the trash or
// for good), checked before anything of it moves: a folder that is a mount
// point (of another file system, or a folder of its own file system bound
// there), that holds one, or that holds the home trash is refused. A mount
// is another file system's files, and a rename would take it along; the
// search never reads the trash, so what the user threw away there was never
// in the row.
class FolderRowRefusal {
 public:
  // Why the folder row `path` is refused, or no failure: the folder `st`,
  // an entry of the open folder `parent`, lying at `realPath` (absolute,
  // without links, without a trailing '/').
  RemovalError Check(RemovalAction action, std::string_view path, int parent, const struct stat& st,
                     const std::string& realPath);

 private:
  // The home trash's real path (ending with '/', empty when it has none),
  // read at the first folder row checked.
  std::optional<std::string> homeTrash_;
};

}  // namespace quillfen
