#include "core/selected_removal.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "core/debug_check.h"
#include "core/failure_reason.h"

namespace quillfen {
namespace {

// A record row for every item, none placed yet: made before the pass, so
// that what it records later needs no memory.
void PrepareRecord(const ResultList& list, const std::vector<RemovalItem>& items, TrashPass& record) {
  record.rows.reserve(items.size());
  for (const RemovalItem& item : items) record.rows.push_back(RecordRow(list, item.row));
}

// Keeps the rows of the first `removed` items that went to a place in the
// trash, with their places: moves and frees only.
void FinishRecord(const RemovalOutcome& outcome, std::size_t removed, TrashPass& record) noexcept {
  const std::size_t placed = std::min({removed, outcome.trashed.size(), record.rows.size()});
  for (std::size_t i = 0; i < placed; ++i) record.rows[i].placement = outcome.trashed[i];
  record.rows.erase(record.rows.begin() + static_cast<std::ptrdiff_t>(placed), record.rows.end());
  record.rows.erase(std::remove_if(record.rows.begin(), record.rows.end(),
                                   [](const TrashedRow& row) { return row.placement == nullptr; }),
                    record.rows.end());
  record.bytes = 0;
  for (const TrashedRow& row : record.rows) record.bytes += row.facts.bytes;
}

}  // namespace

SelectedRemoval RemoveSelected(const ResultList& list, bool recycle, const PassRemover& remover,
                               const std::atomic<bool>* stop,
                               const std::function<void(const RemovalProgress&)>& progress,
                               const BeforeListStep& beforeStep) noexcept {
  SelectedRemoval pass;
  RemovalOutcome& outcome = pass.outcome;
  try {
    pass.items = SelectedItems(list);
    if (recycle) {
      if (beforeStep) beforeStep(ListStep::TrashRecord);
      PrepareRecord(list, pass.items, pass.trashed);
    }
    RemoveItems(pass.items, recycle, remover, stop, progress, outcome);
  } catch (...) {
    // The pass ends at the file it was at, as after a failure: that row and
    // the rest stay, and the caller is told why.
    std::string path;
    try {
      if (outcome.removed < pass.items.size()) path = pass.items[outcome.removed].path;
    } catch (...) {
      // No memory even for the path: the reason alone is told.
    }
    outcome.failure = RemovalFailure{.path = std::move(path), .error = FailureReason(std::current_exception())};
  }
  pass.removed = std::min(outcome.removed, pass.items.size());
  pass.removedFiles = outcome.files;
  pass.removedBytes = outcome.bytes;
  pass.removedFolders = outcome.folders;
  FinishRecord(outcome, pass.removed, pass.trashed);
  try {
    if (beforeStep) beforeStep(ListStep::KeptRows);
    // The items come from the top down, so their rows ascend.
    std::vector<std::size_t> rows;
    rows.reserve(pass.removed);
    for (std::size_t i = 0; i < pass.removed; ++i) rows.push_back(pass.items[i].row);
    QUILLFEN_ASSERT(std::is_sorted(rows.begin(), rows.end()));
    pass.kept = list.PrepareKept(rows);
  } catch (...) {
    pass.kept.reset();  // out of memory: TakeRemoval drops the rows instead
  }
  return pass;
}

RemovalSize SelectedRemovalSize(const ResultList& list) {
  RemovalSize size{.files = list.SelectedCount(), .folders = 0, .bytes = list.SelectedBytes()};
  if (list.SelectedFolders() == 0) return size;
  for (std::optional<std::size_t> row = list.FirstSelected(); row; row = list.FirstSelected(*row + 1)) {
    if (const FolderContents* contents = list.Folder(*row)) {
      // The row itself is a folder, not a file: it counts its files, and
      // itself as the one folder that goes whole, as the pass's outcome does.
      size.files += contents->files - 1;
      ++size.folders;
    }
  }
  return size;
}

ResultList::Discarded TakeRemoval(ResultList& list, SelectedRemoval& removal) {
  if (!removal.kept) return DropRemoved(list, removal.items, removal.removed);
  QUILLFEN_ASSERT(removal.kept->from == list.size());  // the list did not change during the pass
  return list.TakeKept(std::move(*removal.kept));
}

}  // namespace quillfen
