#include "platform/trash_directory.h"

#include <windows.h>

#include <memory>

#include "platform/user_trash.h"
#include "platform/windows/recycle_bin.h"
#include "platform/windows/wide_text.h"

// On Windows the trash is the shell's Recycle Bin, which keeps its own
// records: a TrashDirectory names the folder of the bin an item lies in
// (path()), or, where the shell did not say where it put the item, the bin
// as a whole (kShellRecycleBin), to be searched by the item's original place.
// Moving in and out is the shell's (recycle_listed) and the restorer's.
namespace quillfen {

TrashDirectory::TrashDirectory(FileHandle files, FileHandle info, std::string topdir, std::string path,
                               FileHandle trash)
    : files_(std::move(files)),
      info_(std::move(info)),
      topdir_(std::move(topdir)),
      path_(std::move(path)),
      trash_(std::move(trash)) {}

bool TrashDirectory::ClearLeftInfo(const std::string& trashName, bool /*folder*/) const {
  // Where the item lies is not known: whether it left cannot be told.
  if (path_ == kShellRecycleBin) return false;
  const std::string stored = path_ + '/' + trashName;
  if (GetFileAttributesW(SystemPath(stored).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  DropBinRecord(stored);
  return true;
}

std::shared_ptr<TrashDirectory> OpenTrashDirectory(const std::string& path) {
  if (path.empty()) return nullptr;
  return std::make_shared<TrashDirectory>(FileHandle{}, FileHandle{}, std::string{}, path);
}

}  // namespace quillfen
