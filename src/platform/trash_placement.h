#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_identity.h"

namespace quillfen {

class TrashDirectory;

// Where one file, or one folder moved whole, went when it was moved to the
// trash, and what must still be true for it to come back: the item in the
// trash is still that file or folder (its identity and its stamp), and the
// folder it left is still that folder.
struct TrashPlacement {
  // The stamp is not known yet where the trash makes a placement: it is read
  // once the move is over (ListedFileRemover).
  TrashPlacement(std::shared_ptr<TrashDirectory> directory, std::string trashName, FileIdentity file,
                 FileIdentity folder, bool isFolder = false)
      : directory(std::move(directory)),
        trashName(std::move(trashName)),
        file(file),
        folder(folder),
        isFolder(isFolder) {}

  std::shared_ptr<TrashDirectory> directory;  // keeps the trash's "files" and "info" folders open
  std::string trashName;                      // its name in files/; its info file is trashName + ".trashinfo"
  FileIdentity file;                          // the file itself
  FileIdentity folder;                        // the folder it was taken from, as it was then
  bool isFolder = false;                      // the item is a folder moved whole (a folder row)
  // What the item showed just after the move; none when it could not be read
  // then, and such an item is never put back by an undo.
  std::optional<FileStamp> stamp;
};

}  // namespace quillfen
