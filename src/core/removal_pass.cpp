#include "core/removal_pass.h"

#include <memory>

#include "platform/listed_file_remover.h"

namespace quillfen {

std::vector<RemovalItem> SelectedItems(const ResultList& list) {
  std::vector<RemovalItem> items;
  for (std::optional<std::size_t> row = list.FirstSelected(); row; row = list.FirstSelected(*row + 1)) {
    items.push_back({*row, list.Path(*row), list.Identity(*row), list.Bytes(*row)});
  }
  return items;
}

void RemoveItems(const std::vector<RemovalItem>& items, bool recycle, const RemoveFunction& remove,
                 const std::atomic<bool>* stop, const std::function<void(const RemovalProgress&)>& progress,
                 RemovalOutcome& outcome) {
  outcome = {};
  outcome.trashed.reserve(items.size());
  RemovalProgress done;
  done.total = items.size();
  for (const RemovalItem& item : items) done.bytesTotal += item.bytes;
  for (const RemovalItem& item : items) {
    if (stop != nullptr && stop->load()) {
      outcome.stopped = true;
      break;
    }
    RemovalResult result = remove(item, recycle);
    if (result.code != 0) {
      outcome.failure = RemovalFailure{std::string(item.path), result.error};
      break;
    }
    outcome.trashed.push_back(std::move(result.trashed));
    ++outcome.removed;
    ++done.done;
    done.bytesDone += item.bytes;
    if (progress) progress(done);
  }
}

ResultList::Discarded DropRemoved(ResultList& list, const std::vector<RemovalItem>& items, std::size_t removed) {
  std::vector<std::size_t> rows;
  rows.reserve(removed);
  for (std::size_t i = 0; i < removed; ++i) rows.push_back(items[i].row);
  return list.RemoveRows(rows);
}

RemoveFunction ListedFileRemoval(std::string startFolder, FileIdentity startIdentity) {
  // Shared, as a std::function must be copyable; the remover keeps its handles between files.
  auto remover = std::make_shared<ListedFileRemover>(std::move(startFolder), startIdentity);
  return
      [remover](const RemovalItem& item, bool recycle) { return remover->Remove(item.path, item.identity, recycle); };
}

}  // namespace quillfen
