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
#include "platform/folder_tree_removal.h"
#include "platform/listed_file.h"
#include "platform/removal_result.h"
#ifndef _WIN32
#include "platform/announced_removals.h"
#include "platform/folder_chain.h"
#include "platform/folder_place_check.h"
#include "platform/folder_row_refusal.h"
#endif

namespace quillfen {

class UserTrash;

struct ListedPlace;
struct RemovalSite;
struct RemoverSeams;

// Removes files that a search listed under one start folder, reaching each
// through handles opened without following links, and only if it is still
// the very file that was listed. One remover serves one pass, on one thread:
// consecutive files share the handles of their folders and the trash's.
// It composes the parts, each with one job: the journal's order
// (AnnouncedRemovals), deleting by moving aside (aside_delete), a folder
// row deleted for good (DeleteFolderRow), the move into the trash
// (MoveToTrash), the check that a file's folder is in its place
// (FolderPlaceCheck) and the one refusal of folder rows (FolderRowRefusal).
class ListedFileRemover {
 public:
  // startFolder: the folder text the search used, ending with '/';
  // startIdentity: device and inode of that folder as the search saw it.
  // A test hands in its seams (platform/remover_seams.h), which name system
  // calls core need not see.
  ListedFileRemover(std::string startFolder, FileIdentity startIdentity);
  ListedFileRemover(std::string startFolder, FileIdentity startIdentity, RemoverSeams seams);
  ~ListedFileRemover();
  ListedFileRemover(ListedFileRemover&&) noexcept;
  ListedFileRemover& operator=(ListedFileRemover&&) noexcept;

  // path: the listed full path (begins with startFolder); identity and
  // stamp: the file's device and inode and its birth or change time from the
  // search (a new file given the listed one's inode number differs in its
  // time; without a stamp, the identity alone is checked). Deletes it outright, or moves it into
  // the trash of its own file system when `recycle` is set (a file no trash
  // can take is kept); a file moved to the trash comes with its placement,
  // stamped as the item stands just after the move. A
  // symbolic link is removed itself. Anything but the listed file at that
  // place (a link or a non-folder on the way, another file, a folder) is left
  // alone and reported (kNotListedFile), even when it is swapped in at the
  // last moment. A file this remover already removed under another path (a
  // folder mounted twice lists it twice) counts as removed once its entry is
  // gone; under the same path (a file two masks listed twice) it is not found.
  //
  // The folder of a file is checked to be still in its place below the
  // start folder once the file is moved (aside or into the trash), and a
  // file whose folder moved out goes back: at a folder's first file (and
  // after any failure) by its whole path, at every further file by the
  // chain's names from the start folder (one fstatat a level). No folder is
  // entered across a mount made since the pass began (kMountMet, naming the
  // mount point).
  // A remover that keeps a journal (UseJournal) removes only what it was
  // told of first (Announce), in that order.
  // Where a file moved aside or into the trash turns out not to be the listed
  // one and its name is taken again before it can go back, the result says
  // where it stays (kKeptAs), and so does the journal, which then outlives
  // the pass.
  //
  // A folder row (its path ends in '/', `identity` the folder's) is moved to
  // the trash whole, in one rename, with the same checks as a file; a folder
  // that is, or holds, a mount point, or holds the home trash, is refused
  // before anything moves, in either mode (FolderRowRefusal). `folderBytes`:
  // the bytes of its files as the search counted them, which the home trash
  // notes for other trash clients. Deleted for good, such a folder is moved
  // aside as a file is, checked to be the listed folder still in its place,
  // emptied from the bottom up (RemoveFolderTree) and removed; a stop, or a
  // failure inside (named in the result), puts it back under its own name
  // with what is left in it.
  RemovalResult Remove(std::string_view path, FileIdentity identity, bool recycle,
                       std::optional<std::uint64_t> folderBytes = std::nullopt, ListedStamp stamp = {});

  // Keeps the pass's journal in `folder` (the user's state folder).
  void UseJournal(std::string folder);

  // Writes the files that come next to the journal and flushes it, before
  // the first of them moves; `recycle` as every Remove of the pass will be.
  // A failure (with the first file's path) means nothing of them may move.
  RemovalResult Announce(const std::vector<ListedFile>& upcoming, bool recycle);

  // What a folder row's deletion reports file by file and the stop request
  // it heeds, for the files inside (see RemoveFolderTree): a folder stopped
  // midway goes back under its own name with what is left inside, and its
  // Remove fails as stopped (kStopped). The pass sets them before its first
  // file.
  void SetFolderSteps(FolderRemovalSteps steps) { folderSteps_ = std::move(steps); }

 private:
  std::string startFolder_;
  FileIdentity startIdentity_;
  std::unique_ptr<const RemoverSeams> seams_;  // never null but when moved from
  FolderRemovalSteps folderSteps_;
#ifdef _WIN32
  // The handles and the bookkeeping of a pass on Windows
  // (platform/windows/remover_parts.h); never null but when moved from.
  std::unique_ptr<struct WindowsRemoverParts> windows_;
#else
  // Opens the start folder unless it is open: no failure, or why `path`
  // cannot be reached.
  RemovalError OpenStart(RemovalAction action, std::string_view path);
  RemovalResult RemoveListed(std::string_view path, FileIdentity identity, bool recycle,
                             std::optional<std::uint64_t> folderBytes, ListedStamp stamp);
  // The folder row `path` (the folder `place` in `parent`) deleted for good,
  // if it is the folder `identity` stamped `stamp` and is not refused.
  RemovalError DeleteFolder(const RemovalSite& site, std::string_view path, int parent, const ListedPlace& place,
                            FileIdentity identity, ListedStamp stamp);

  std::optional<FolderChain> folders_;
  // Made as the start folder is first opened, with its real path then.
  std::optional<FolderPlaceCheck> place_;
  FolderRowRefusal refusal_;
  std::unique_ptr<UserTrash> trash_;
  AnnouncedRemovals announced_;
  // The files this remover removed, each with a hash of the path it was
  // removed under. (A hash that clashes makes a second path look like the
  // first: its row is then reported not found, never wrongly done.)
  std::unordered_map<FileIdentity, std::size_t> removed_;
#endif
};

}  // namespace quillfen
