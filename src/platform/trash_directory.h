#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_handle.h"
#include "platform/file_identity.h"

namespace quillfen {

// What moves into a trash: a file, or a folder moved whole (a folder row),
// with the bytes of its files when known.
struct TrashItem {
  FileIdentity identity;
  ListedStamp stamp = {};  // as listed; what moved is compared by IsMovedListedItem
  bool folder = false;
  std::optional<std::uint64_t> folderBytes = std::nullopt;
};

// One trash directory of the desktop's trash: its "files" and "info" folders.
class TrashDirectory {
 public:
  // `topdir`: the folder relative Path= values start from (the top of the
  // trash's file system), or empty for absolute ones (the home trash);
  // `path`: the trash directory itself (the folder holding files/ and info/),
  // to name where an item is; `trash`: that folder open, where the sizes of
  // folders moved in are kept (its "directorysizes"), or none.
  TrashDirectory(FileHandle files, FileHandle info, std::string topdir, std::string path = {}, FileHandle trash = {});

  // Notes the size of each folder moved in (with its bytes known) in the
  // trash's "directorysizes", as the home trash does. In any trash a folder
  // moved out has its line dropped.
  void WriteFolderSizes() { writeSizes_ = true; }

  // The steps of a move in at which a seam runs, in order: the name
  // `trashName` is chosen and its info file not made yet (the removal
  // journal notes the name here, so that a recovery after a kill finds an
  // info file it left); the info file is made and still empty; it is
  // written, just before the entry is moved in; and just after the move,
  // before the check of what was moved (tests stop a pass at each).
  enum class Step : std::uint8_t { kNamed, kInfoMade, kBeforeMove, kAfterMove };
  // It returns 0 to go on, or an errno value that ends the move before the
  // info file is made (at kNamed: the journal could not note the name).
  using MoveSeam = std::function<int(Step step, const TrashDirectory& trash, const std::string& trashName)>;

  // Moves the entry `name` of the folder `parent` in, if it is still the file
  // (or, for a folder item, the folder) `item`, in one rename whatever it
  // holds; `originalPath` is where it lies (absolute, without links).
  // Returns 0 or an errno value: ESTALE when the entry is not that item (it
  // is then given back where it was, unless its name was taken meanwhile:
  // then it stays in the trash, and `trashName` receives its name there),
  // EXDEV when it is on another file system.
  // On success `trashName` (if given) receives the item's name in files/.
  // `seam` runs around each attempt to move the entry.
  // The first call also clears orphaned info files (see ClearOrphans).
  int MoveIn(int parent, const std::string& name, const TrashItem& item, std::string_view originalPath,
             std::string* trashName = nullptr, const MoveSeam& seam = {});

  // Moves the item `trashName` back to the entry `name` of the folder `folder`
  // if it is still the file (or folder) `item`, never over an existing name,
  // then removes its info file (and a folder's line in "directorysizes").
  // Returns 0 or an errno value: ENOENT when the item
  // is no longer that file in this trash (restored or emptied elsewhere),
  // EEXIST when the name is taken, ESTALE when the folder is gone. On failure
  // the item stays in the trash with its info file.
  int MoveOut(const std::string& trashName, const TrashItem& item, int folder, const std::string& name) const;

  // For an item an undo was moving out when it was killed: true when
  // `trashName` is no longer in files/ (it came back, or was emptied), and
  // then its info file, if still there, is removed (and a folder's line in
  // "directorysizes").
  bool ClearLeftInfo(const std::string& trashName, bool folder) const;

  // The open files/ folder, to read an item in it (an undo stamps and checks it).
  NativeHandle files() const { return files_.native(); }
  // The open info/ folder, where a recovery clears an info file it left.
  NativeHandle info() const { return info_.native(); }

  // The trash directory's path, as it was opened (empty when not known).
  const std::string& path() const { return path_; }

  // How old an info file without its item must be before it counts as
  // orphaned: a younger one may belong to another program between writing
  // the info file and moving the item in.
  static constexpr std::time_t kOrphanAgeSeconds = 5 * 60;

 private:
  std::uint64_t NextAttempt(std::uint64_t attempt, int clashes);
  int PutBack(int parent, const std::string& name, const std::string& trashName);
  const std::string& Today();
  // Removes the regular files "*.trashinfo" in info/ whose item in files/ is
  // gone and that are older than kOrphanAgeSeconds; links are not followed.
  void ClearOrphans();

  FileHandle files_;
  FileHandle info_;
  std::string topdir_;
  std::string path_;
  FileHandle trash_;
  bool writeSizes_ = false;
  bool orphansCleared_ = false;
  // For names already taken in this trash: the next suffix to try, so that
  // many files of one name cost no more each than the first.
  std::unordered_map<std::string, std::uint64_t> nextAttempt_;
  std::time_t dateFor_ = -1;
  std::string date_;
};

}  // namespace quillfen
