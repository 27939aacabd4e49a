#pragma once

#include <string>
#include <string_view>

#include "platform/path_form.h"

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
// In the Windows form, '\' separates names as '/' does and the result is in
// the program's form ("C:/src/"): "C:\src", "C:/src\" and "c:src" name a
// drive's folder, "C:" the drive's root, "\src" a folder of the working
// folder's drive, "\\server\share\x" a share's, "\\?\C:\x" what
// "C:\x" does; ".." goes up a name, as Win32 reads it, never above the root.
FolderArgument FolderFromArgument(std::string_view argument, std::string_view workingFolder,
                                  PathForm form = kSystemPathForm);

}  // namespace quillfen
