#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/result_list.h"
#include "core/unremovable.h"
#include "platform/folder_tree_removal.h"
#include "platform/removal_result.h"

namespace quillfen {

// One selected row's file or folder, as the pass needs it. The path points
// into the list, which must not change while the pass runs.
struct RemovalItem {
  std::size_t row = 0;
  std::string_view path;
  RowFacts facts;
  bool folder = false;                        // a folder row, removed whole
  std::uint64_t files = 0;                    // the files inside a folder row, as the search counted them
  std::uint64_t folders = 0;                  // the folders inside it
  Unremovable unremovable = Unremovable::No;  // known before the pass: skipped
};

// What the item counts for, as CountOf counts its row.
inline RowCount CountOf(const RemovalItem& item) {
  if (!item.folder) return {.files = 1, .folders = 0, .bytes = item.facts.bytes};
  return {.files = item.files, .folders = item.folders + 1, .bytes = item.facts.bytes};
}

// The selected rows, from the top of the list down.
std::vector<RemovalItem> SelectedItems(const ResultList& list);

struct RemovalFailure {
  std::string path;  // the file that could not be removed (raw bytes), or empty
  // Why: the error platform gave, or where the job itself failed (no
  // memory) or the pass's record could not be kept, the words for it.
  std::variant<RemovalError, std::string> error;
};

// A folder row that stays after part of what it held went: a stop or a
// failure inside it.
struct PartlyRemoved {
  std::size_t item = 0;     // its index among the pass's items
  std::uint64_t files = 0;  // what went from inside it
  std::uint64_t bytes = 0;
};

struct RemovalOutcome {
  // The items whose rows leave the list, ascending: removed, or the same
  // file as an item this pass removed before (a file listed twice).
  std::vector<std::size_t> gone;
  std::size_t removed = 0;                // gone.size()
  std::optional<RemovalFailure> failure;  // the first file that could not be removed
  // With keepGoing, each later file that could not be removed, in order.
  std::vector<RemovalFailure> laterFailures;
  bool stopped = false;     // set when asked to stop before the end
  std::size_t at = 0;       // the item at hand when the pass ended
  std::size_t skipped = 0;  // items known to be unremovable, left in place
  std::size_t guarded = 0;  // guarded items, left in place (not among `skipped`)
  // What went, counted as CountOf counts rows, each file once: a file
  // listed twice counts once, and a folder row a stop or a failure ended
  // midway counts the files and bytes that went from inside it (its row
  // stays, in `partly`).
  RowCount count;
  std::vector<PartlyRemoved> partly;
  // For each item of `gone`: where it went in the trash, or null when it was
  // deleted for good (or was already gone, see RemoveItems).
  std::vector<std::shared_ptr<const TrashPlacement>> trashed;
};

// Files, a folder row counting as the files inside it (RowCount's files).
struct RemovalProgress {
  std::size_t done = 0;
  std::size_t total = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;
};

using RemoveFunction = std::function<RemovalResult(const RemovalItem& item, bool recycle)>;

// Writes down the items that come next before the first of them moves (the
// pass's journal); a failure keeps them all, and ends the pass at the first.
using AnnounceFunction = std::function<RemovalResult(std::span<const RemovalItem> upcoming, bool recycle)>;

// Lends the remover what the pass reports and heeds for files inside a
// folder row (FolderRemovalSteps): set before the first item, and set empty
// when the pass ends, as the steps point into it.
using FolderStepsFunction = std::function<void(FolderRemovalSteps steps)>;

// What removes a pass's files: `remove` for each file, and where files are
// journaled, `announce` ahead of them, in groups; `folderSteps` where it
// removes folder rows file by file. A folder row's `remove` that ended on
// the stop request fails as stopped (RemovalError::stopped).
struct PassRemover {
  PassRemover() = default;
  // Any function that removes one file will do where nothing is journaled.
  template <typename Remove>
  requires std::is_constructible_v<RemoveFunction, Remove> PassRemover(
      Remove&& remove, AnnounceFunction announce = {})  // NOLINT(google-explicit-constructor)
      : remove(std::forward<Remove>(remove)), announce(std::move(announce)) {}
  RemoveFunction remove;
  AnnounceFunction announce;
  FolderStepsFunction folderSteps;
};

// Items announced at a time: one flush of the journal to the disk each.
inline constexpr std::size_t kAnnouncedItems = 1024;

// Removes the items in order, one call per file or folder row, all in the mode the
// pass started with: a pass that began as undoable never turns into
// permanent deletion halfway because a box was unticked. The first failure
// ends the pass; so does `stop`, after the current file. `outcome` is kept up
// to date file by file, so that it tells what is gone also when `remove`
// throws. Where the remover announces, each group of items is announced
// before the first of them is removed. Progress counts the files inside a
// folder row as they go.
// Two rules go beyond stopping at the first failure: an item whose file
// (the same identity) this pass already removed, listed twice, counts as
// gone without another call (and stays, with no failure of its own, when
// the earlier row did not go); an item known to be unremovable is skipped
// and counted in `skipped`. With `keepGoing` a failure ends no pass: the
// item stays and the pass goes on, each failure kept in order.
void RemoveItems(const std::vector<RemovalItem>& items, bool recycle, const PassRemover& remover,
                 const std::atomic<bool>* stop, const std::function<void(const RemovalProgress&)>& progress,
                 RemovalOutcome& outcome, bool keepGoing = false);

// Drops the rows of the `gone` items from the list in one step, handing back
// the storage it let go of.
ResultList::Discarded DropRemoved(ResultList& list, const std::vector<RemovalItem>& items,
                                  const std::vector<std::size_t>& gone);

// Removes the files one search listed under `startFolder` (which it found
// with `startIdentity`): each reached without following links and removed
// only while it is still the file listed. For one pass, on one thread. With
// a `journalFolder` (the user's state folder) the pass keeps a journal
// there, which a recovery reads should the program end mid-pass.
PassRemover ListedFileRemoval(std::string startFolder, FileIdentity startIdentity, std::string journalFolder = {});

}  // namespace quillfen
