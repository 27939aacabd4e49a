#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_identity.h"
#include "platform/folder_chain.h"
#include "platform/folder_tree_removal.h"
#include "platform/listed_file.h"
#include "platform/removal_result.h"

namespace quillfen {

class RemovalJournal;
class UserTrash;

struct ListedPlace;

// Removes files that a search listed under one start folder, reaching each
// through handles opened without following links, and only if it is still
// the very file that was listed. One remover serves one pass, on one thread:
// consecutive files share the handles of their folders and the trash's.
class ListedFileRemover {
 public:
  // startFolder: the folder text the search used, ending with '/';
  // startIdentity: device and inode of that folder as the search saw it;
  // statx: the call that stamps a file just moved to the trash (see
  // ReadStampedFile), the system's when null.
  ListedFileRemover(std::string startFolder, FileIdentity startIdentity, StatxCall statx = nullptr);
  ~ListedFileRemover();
  ListedFileRemover(ListedFileRemover&&) noexcept;
  ListedFileRemover& operator=(ListedFileRemover&&) noexcept;

  // path: the listed full path (begins with startFolder); identity: the file's
  // device and inode from the search. Deletes it outright, or moves it into
  // the trash of its own file system when `recycle` is set (a file no trash
  // can take is kept); a file moved to the trash comes with its placement,
  // stamped as the item stands just after the move. A
  // symbolic link is removed itself. Anything but the listed file at that
  // place (a link or a non-folder on the way, another file, a folder) is left
  // alone and reported (code ESTALE), even when it is swapped in at the last
  // moment. A file this remover already removed under another path (a folder
  // mounted twice lists it twice) counts as removed once its entry is gone;
  // under the same path (a file two masks listed twice) it is not found.
  //
  // The folder of a file is checked to be still in its place below the
  // start folder once the file is moved (aside or into the trash), and a
  // file whose folder moved out goes back; so that this costs nothing per
  // file, a folder is checked at its first file and again after any failure.
  // A remover that keeps a journal (UseJournal) removes only what it was
  // told of first (Announce), in that order.
  // Where a file moved aside or into the trash turns out not to be the listed
  // one and its name is taken again before it can go back, the result says
  // where it stays, and so does the journal, which then outlives the pass.
  //
  // A folder row (its path ends in '/', `identity` the folder's) is moved to
  // the trash whole, in one rename, with the same checks as a file; a folder
  // that is, or holds, another file system's mount point is refused before
  // anything moves. `folderBytes`: the bytes of its files as the search
  // counted them, which the home trash notes for other trash clients.
  // Deleted for good, such a folder is moved aside as a file is, checked to
  // be the listed folder still in its place, emptied from the bottom up
  // (RemoveFolderTree) and removed; a stop, or a failure inside (named in
  // the result), puts it back under its own name with what is left in it.
  RemovalResult Remove(std::string_view path, FileIdentity identity, bool recycle,
                       std::optional<std::uint64_t> folderBytes = std::nullopt);

  // Keeps the pass's journal in `folder` (the user's state folder).
  void UseJournal(std::string folder);

  // Writes the files that come next to the journal and flushes it, before
  // the first of them moves; `recycle` as every Remove of the pass will be.
  // A failure (with the first file's path) means nothing of them may move.
  RemovalResult Announce(const std::vector<ListedFile>& upcoming, bool recycle);

  // What a folder row's deletion reports file by file and the stop request
  // it heeds, for the files inside (see RemoveFolderTree): a folder stopped
  // midway goes back under its own name with what is left inside, and its
  // Remove fails with ECANCELED. The pass sets them before its first file.
  void SetFolderSteps(FolderRemovalSteps steps) { folderSteps_ = std::move(steps); }

  // A seam for tests: the unlinkat calls that delete inside a folder row.
  void SetUnlinkInside(UnlinkatFunction unlinkat) { unlinkInside_ = std::move(unlinkat); }

  // A seam for tests: `hook` runs after the listed file was found at its
  // place and just before the step that removes it (the move aside before
  // the unlink, or the move into the trash).
  void SetBeforeLastStep(std::function<void()> hook);
  // A seam for tests: `hook` runs just after that step (the move aside, or
  // the move into the trash), before what was moved is checked.
  void SetAfterLastStep(std::function<void()> hook);

 private:
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept {
      return std::hash<ino_t>()(id.inode) * 31 + std::hash<dev_t>()(id.device);
    }
  };

  const std::string& StartRealPath();
  RemovalResult RemoveListed(std::string_view path, FileIdentity identity, bool recycle,
                             std::optional<std::uint64_t> folderBytes);
  // Deletes the entry `name` of `parent` (the folder `folder` below the start)
  // if it is the file `identity`: 0 or an errno value. `keptAs` receives
  // the path of an entry that was not the file and could not go back.
  int Delete(int parent, std::string_view folder, const std::string& name, FileIdentity identity, std::string& keptAs);
  // Moves the entry `name` of `parent` aside under a name of its own (the
  // journal's, when there is one): 0 or an errno value.
  int MoveAside(int parent, const std::string& name, std::string& aside);
  // Puts the entry moved aside back under `name` of `parent` (in `folder`
  // below the start); when that name is taken meanwhile, `keptAs` receives
  // where it stays.
  void PutBack(int parent, std::string_view folder, const std::string& aside, const std::string& name,
               std::string& keptAs);
  // Deletes the folder row `path` (the folder `place` in `parent`) from the
  // bottom up, if it is the folder `identity` and holds no mount point.
  RemovalResult DeleteFolder(std::string_view path, int parent, const ListedPlace& place, FileIdentity identity);
  // Puts the item the trash took back into `parent` as `name`, when its
  // folder turned out to be moved out: 0, or the path where it stays.
  void TakeBackFromTrash(const TrashPlacement& placement, int parent, const std::string& name, std::string& keptAs);
  // Whether the folder `folder` (below the start), open as `fd`, is still in
  // its place: checked unless it is the folder checked last (FolderStillInPlace).
  bool FolderInPlace(std::string_view folder, int fd);

  std::string startFolder_;
  FileIdentity startIdentity_;
  StatxCall statx_;
  std::optional<FolderChain> folders_;
  std::optional<std::string> startRealPath_;
  // The home trash's real path (ending with '/', empty when it has none),
  // read at the first folder row deleted for good.
  std::optional<std::string> homeTrash_;
  // The folder checked last and found in place; reset by any failure.
  std::optional<std::string> verifiedFolder_;
  std::unique_ptr<UserTrash> trash_;
  std::function<void()> beforeLastStep_;
  std::function<void()> afterLastStep_;
  FolderRemovalSteps folderSteps_;
  UnlinkatFunction unlinkInside_;
  // The journal, made at the first Announce when a folder is given.
  std::string journalFolder_;
  std::unique_ptr<RemovalJournal> journal_;
  // The files of the group announced last (a hash of each path, and its
  // identity), the next one to remove, and its number in the journal.
  std::vector<std::pair<std::size_t, FileIdentity>> announced_;
  std::size_t announcedNext_ = 0;
  std::size_t nextIndex_ = 0;
  // The files this remover removed, each with a hash of the path it was
  // removed under. (A hash that clashes makes a second path look like the
  // first: its row is then reported not found, never wrongly done.)
  std::unordered_map<FileIdentity, std::size_t, IdentityHash> removed_;
};

}  // namespace quillfen
