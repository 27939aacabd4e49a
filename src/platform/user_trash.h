#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/removal_error.h"
#include "platform/trash_directory.h"
#include "platform/trash_placement.h"

namespace quillfen {

// What a move into the trash came to: moved (kNone); the entry is not the
// item (kNotListedFile); no trash to use (kNoTrash), or one not ours alone
// (kTrashNotPrivate, kHomeTrashNotPrivate), and the file is kept; or the
// move's errno value (kSystem, `code`).
struct TrashMoveOutcome {
  RemovalCause cause = RemovalCause::kNone;
  int code = 0;

  bool moved() const { return cause == RemovalCause::kNone; }
};

// The user's trash on every file system: the home trash ($XDG_DATA_HOME/Trash)
// for files on its file system, elsewhere $topdir/.Trash/$uid (when .Trash is
// a real folder with the sticky bit) or $topdir/.Trash-$uid. Folders are made
// when first needed and kept open.
//
// A trash is used only when no one else can reach into it: its "files" and
// "info" folders are real folders owned by us, and a top directory's trash
// ($topdir/.Trash/$uid or $topdir/.Trash-$uid) is a real folder owned by us
// with mode 0700, as are the "files" and "info" of $topdir/.Trash-$uid.
// The home trash's "files" and "info" must have mode 0700 too; where they are
// ours but open to others (another tool made them so), they are made 0700
// before the first move into them. Folders we make ourselves are made that
// way. Where the trash we would use fails this, it is not used and nothing
// else is tried in its place.
class UserTrash {
 public:
  // Reads where the home trash is (XDG_DATA_HOME, HOME) now.
  UserTrash();
  ~UserTrash();
  UserTrash(const UserTrash&) = delete;
  UserTrash& operator=(const UserTrash&) = delete;

  // Moves the entry `name` of the folder `parent` into the trash of its file
  // system if it is still the file `item` (or the folder, moved whole: in one
  // rename, never copied); `originalPath` is where it lies (absolute, without
  // links). On success `placed` (if given) receives where the file went.
  // kNotListedFile with `keptAs` set: the entry moved in was not that file
  // and could not go back (its name was taken meanwhile); `keptAs` names
  // where it is in the trash. `seam`: see TrashDirectory::MoveIn.
  TrashMoveOutcome MoveIn(int parent, const std::string& name, const TrashItem& item, std::string_view originalPath,
             std::shared_ptr<const TrashPlacement>* placed = nullptr, const TrashDirectory::MoveSeam& seam = {},
             std::string* keptAs = nullptr);

 private:
  // A trash directory, or why there is none (kNoTrash, kTrashNotPrivate
  // or kHomeTrashNotPrivate).
  struct Directory {
    std::shared_ptr<TrashDirectory> directory;
    RemovalCause cause = RemovalCause::kNoTrash;
  };

  const Directory& Home();
  const Directory& Top(std::uint64_t device, std::string_view originalPath);

  std::string homePath_;
  std::optional<std::uint64_t> homeDevice_;
  std::optional<Directory> home_;
  // By top directory. The top directories seen on each device, so that the
  // mount table is read once per file system.
  std::map<std::string, Directory> tops_;
  std::multimap<std::uint64_t, std::string> topsOn_;
  Directory none_;
};

// The trash directory at `path` (the folder holding files/ and info/), for
// putting back what a pass moved there: its files/ and info/ must be real
// folders of ours. Null when they are not, or cannot be opened. It takes
// nothing in (it knows no top directory).
std::shared_ptr<TrashDirectory> OpenTrashDirectory(const std::string& path);

}  // namespace quillfen
