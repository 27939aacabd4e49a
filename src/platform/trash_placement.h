#pragma once

#include <memory>
#include <string>

#include "platform/file_identity.h"

namespace quillfen {

class TrashDirectory;

// Where one file went when it was moved to the trash, and what must still be
// true for it to come back: the item in the trash is still that file, and the
// folder it left is still that folder.
struct TrashPlacement {
  std::shared_ptr<TrashDirectory> directory;  // keeps the trash's "files" and "info" folders open
  std::string trashName;                      // its name in files/; its info file is trashName + ".trashinfo"
  FileIdentity file;                          // the file itself
  FileIdentity folder;                        // the folder it was taken from, as it was then
};

}  // namespace quillfen
