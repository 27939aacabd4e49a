#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result_list.h"
#include "platform/removal_result.h"

namespace quillfen {

// One selected row's file, as the pass needs it. The path points into the
// list, which must not change while the pass runs.
struct RemovalItem {
  std::size_t row;
  std::string_view path;
  FileIdentity identity;
  std::uint64_t bytes;
};

// The selected rows, from the top of the list down.
std::vector<RemovalItem> SelectedItems(const ResultList& list);

struct RemovalFailure {
  std::string path;   // the file that could not be removed (raw bytes)
  std::string error;  // the text for the user
};

struct RemovalOutcome {
  std::size_t removed = 0;                // the first `removed` items are gone
  std::optional<RemovalFailure> failure;  // set when a file could not be removed
  bool stopped = false;                   // set when asked to stop before the end
  // For each of the first `removed` items: where it went in the trash, or
  // null when it was deleted for good (or was already gone, see RemoveItems).
  std::vector<std::shared_ptr<const TrashPlacement>> trashed;
};

struct RemovalProgress {
  std::size_t done = 0;
  std::size_t total = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;
};

using RemoveFunction = std::function<RemovalResult(const RemovalItem& item, bool recycle)>;

// Removes the items' files in order, one call per file, all in the mode the
// pass started with: a pass that began as undoable never turns into
// permanent deletion halfway because a box was unticked. The first failure
// ends the pass; so does `stop`, after the current file. `outcome` is kept up
// to date file by file, so that it tells what is gone also when `remove`
// throws.
void RemoveItems(const std::vector<RemovalItem>& items, bool recycle, const RemoveFunction& remove,
                 const std::atomic<bool>* stop, const std::function<void(const RemovalProgress&)>& progress,
                 RemovalOutcome& outcome);

// Drops the rows of the first `removed` items from the list in one step,
// handing back the storage it let go of.
ResultList::Discarded DropRemoved(ResultList& list, const std::vector<RemovalItem>& items, std::size_t removed);

// Removes the files one search listed under `startFolder` (which it found
// with `startIdentity`): each reached without following links and removed
// only while it is still the file listed. For one pass, on one thread.
RemoveFunction ListedFileRemoval(std::string startFolder, FileIdentity startIdentity);

}  // namespace quillfen
