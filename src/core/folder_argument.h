#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// A folder named on the command line, as the start of every row's path.
struct FolderArgument {
  // Why the argument names no folder; the front end words it.
  enum class Problem { kNone, kEmpty, kNotLocal };
  std::string folder;  // absolute, ending with '/'; empty when there is a problem
  Problem problem = Problem::kNone;
};

// FOLDER is a path, taken from `workingFolder` (absolute) when relative
// ("." components and repeated slashes are dropped; ".." stays, as a link
// may lie below it), or a file URL with an empty host or "localhost", whose
// %XX escapes are decoded to the exact bytes. Nothing is checked on the
// disk: a folder that does not exist is the search's to report.
FolderArgument FolderFromArgument(std::string_view argument, std::string_view workingFolder);

}  // namespace quillfen
