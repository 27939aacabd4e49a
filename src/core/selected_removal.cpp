#include "core/selected_removal.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Keeps the rows of the items that went to a place in the trash, with
// their places: moves and frees only.
void FinishRecord(const RemovalOutcome& outcome, TrashPass& record) noexcept {
  const std::size_t placed = std::min(outcome.gone.size(), outcome.trashed.size());
  for (std::size_t k = 0; k < placed; ++k) {
    if (outcome.gone[k] < record.rows.size()) record.rows[outcome.gone[k]].placement = outcome.trashed[k];
  }
  record.rows.erase(std::remove_if(record.rows.begin(), record.rows.end(),
                                   [](const TrashedRow& row) { return row.placement == nullptr; }),
                    record.rows.end());
  record.bytes = 0;
  for (const TrashedRow& row : record.rows) record.bytes += row.facts.bytes;
}

// The folder rows a stop or a failure ended midway, with what is left in them.
std::vector<ResultList::ShrunkFolder> ShrunkFolders(const ResultList& list, const std::vector<RemovalItem>& items,
                                                    const std::vector<PartlyRemoved>& partly) {
  std::vector<ResultList::ShrunkFolder> shrunk;
  for (const PartlyRemoved& part : partly) {
    const RemovalItem& item = items[part.item];
    const FolderContents* contents = list.Folder(item.row);
    if (contents == nullptr) continue;
    FolderContents left = *contents;
    left.files -= std::min(left.files, part.files);
    left.bytes -= std::min(left.bytes, part.bytes);
    left.partlyRemoved = true;
    shrunk.push_back({.row = item.row, .contents = left});
  }
  return shrunk;
}

}  // namespace

SelectedRemoval RemoveSelected(const ResultList& list, bool recycle, const PassRemover& remover,
                               const std::atomic<bool>* stop,
                               const std::function<void(const RemovalProgress&)>& progress,
                               const BeforeListStep& beforeStep, bool keepGoing) noexcept {
  SelectedRemoval pass;
  RemovalOutcome& outcome = pass.outcome;
  try {
    pass.items = SelectedItems(list);
    if (recycle) {
      if (beforeStep) beforeStep(ListStep::TrashRecord);
      PrepareRecord(list, pass.items, pass.trashed);
    }
    RemoveItems(pass.items, recycle, remover, stop, progress, outcome, keepGoing);
  } catch (...) {
    // The pass ends at the file it was at, as after a failure: that row and
    // the rest stay, and the caller is told why.
    std::string path;
    try {
      if (outcome.at < pass.items.size()) path = pass.items[outcome.at].path;
    } catch (...) {
      // No memory even for the path: the reason alone is told.
    }
    outcome.failure = RemovalFailure{.path = std::move(path), .error = FailureReason(std::current_exception())};
  }
  pass.removed = outcome.gone.size();
  pass.removedCount = outcome.count;
  FinishRecord(outcome, pass.trashed);
  try {
    if (beforeStep) beforeStep(ListStep::KeptRows);
    // The items come from the top down, so their rows ascend.
    std::vector<std::size_t> rows;
    rows.reserve(pass.removed);
    for (const std::size_t i : outcome.gone) rows.push_back(pass.items[i].row);
    QUILLFEN_ASSERT(std::is_sorted(rows.begin(), rows.end()));
    pass.kept = list.PrepareKept(rows, ShrunkFolders(list, pass.items, outcome.partly));
  } catch (...) {
    pass.kept.reset();  // out of memory: TakeRemoval drops the rows instead
  }
  return pass;
}

RemovalSize SelectedRemovalSize(const ResultList& list) {
  RemovalSize size = list.SelectedRowCount(true);
  if (!list.MayRepeat()) return size;
  // A file listed under two masks is one file to remove, as the pass
  // removes it once: its later selected rows (the same path, which the
  // rows share, and the same identity) are not counted again. Only a search
  // that matched a file twice pays for this sort.
  std::vector<std::pair<const char*, std::size_t>> byPath;
  for (std::optional<std::size_t> i = list.FirstSelected(); i; i = list.FirstSelected(*i + 1)) {
    if (list.UnremovableRow(*i) == Unremovable::No) byPath.emplace_back(list.Path(*i).data(), *i);
  }
  std::sort(byPath.begin(), byPath.end());
  for (std::size_t k = 1; k < byPath.size(); ++k) {
    const std::size_t before = byPath[k - 1].second, now = byPath[k].second;
    if (byPath[k - 1].first != byPath[k].first || list.Path(before).size() != list.Path(now).size() ||
        list.Identity(before) != list.Identity(now))
      continue;
    const RowCount again = CountOf(list.Folder(now), list.Bytes(now));
    size.files -= again.files;
    size.folders -= again.folders;
    size.bytes -= again.bytes;
    size.disk -= list.Disk(now);
    // Its files with several links were freed once already, whatever rows hold them.
    size.freed -= list.UnlinkedDisk(now);
  }
  return size;
}

ResultList::Discarded TakeRemoval(ResultList& list, SelectedRemoval& removal) {
  if (!removal.kept) return DropRemoved(list, removal.items, removal.outcome.gone);
  QUILLFEN_ASSERT(removal.kept->from == list.size());  // the list did not change during the pass
  return list.TakeKept(std::move(*removal.kept));
}

}  // namespace quillfen
