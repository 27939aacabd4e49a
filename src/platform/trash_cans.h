#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dir_reader.h"
#include "platform/trash_can.h"

namespace quillfen {

// The user's trash on every file system: the home trash ($XDG_DATA_HOME/Trash)
// for files on its file system, elsewhere $topdir/.Trash/$uid (when .Trash is
// a real folder with the sticky bit) or $topdir/.Trash-$uid. Folders are made
// when first needed and kept open.
class TrashCans {
 public:
  // Reads where the home trash is (XDG_DATA_HOME, HOME) now.
  TrashCans();
  ~TrashCans();
  TrashCans(const TrashCans&) = delete;
  TrashCans& operator=(const TrashCans&) = delete;

  // Moves the entry `name` of the folder `parent` into the trash of its file
  // system if it is still the file `identity`; `originalPath` is where it lies
  // (absolute, without links). Returns 0 or an errno value: ESTALE when the
  // entry is not that file, EXDEV when no trash can take it (it is kept).
  int MoveIn(int parent, const std::string& name, FileIdentity identity, std::string_view originalPath);

  // Where the home trash is.
  const std::string& home() const { return homePath_; }

 private:
  TrashCan* Home();
  TrashCan* Top(dev_t device, std::string_view originalPath);

  std::string homePath_;
  std::optional<dev_t> homeDevice_;
  std::unique_ptr<TrashCan> home_;
  bool homeTried_ = false;
  // By top directory; null where no trash could be made. The top directories
  // seen on each device, so the mount table is read once per file system.
  std::map<std::string, std::unique_ptr<TrashCan>> tops_;
  std::multimap<dev_t, std::string> topsOn_;
};

}  // namespace quillfen
