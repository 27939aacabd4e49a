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

RemovalOutcome RemoveItems(const std::vector<RemovalItem>& items, const std::function<bool()>& recycleTicked,
                           const RemoveFunction& remove, const std::atomic<bool>* stop,
                           const std::function<void(const RemovalProgress&)>& progress, std::size_t& removed) {
  RemovalOutcome outcome;
  RemovalProgress done;
  done.total = items.size();
  for (const RemovalItem& item : items) done.bytesTotal += item.bytes;
  removed = 0;
  for (const RemovalItem& item : items) {
    if (stop != nullptr && stop->load()) {
      outcome.stopped = true;
      break;
    }
    const RemovalResult result = remove(item, recycleTicked());
    if (result.code != 0) {
      outcome.failure = RemovalFailure{std::string(item.path), result.error};
      break;
    }
    ++removed;
    ++done.done;
    done.bytesDone += item.bytes;
    if (progress) progress(done);
  }
  outcome.removed = removed;
  return outcome;
}

void DropRemoved(ResultList& list, const std::vector<RemovalItem>& items, std::size_t removed) {
  std::vector<std::size_t> rows;
  rows.reserve(removed);
  for (std::size_t i = 0; i < removed; ++i) rows.push_back(items[i].row);
  list.RemoveRows(rows);
}

RemovalResult RemoveByPath(const RemovalItem& item, bool recycle) {
  return RemoveFile(std::string(item.path), recycle);
}

RemoveFunction ListedFileRemoval(std::string startFolder, FileIdentity startIdentity) {
  // Shared, as a std::function must be copyable; the remover keeps its handles between files.
  auto remover = std::make_shared<ListedFileRemover>(std::move(startFolder), startIdentity);
  return
      [remover](const RemovalItem& item, bool recycle) { return remover->Remove(item.path, item.identity, recycle); };
}

RemovalOutcome RunRemovalPass(ResultList& list, const std::function<bool()>& recycleTicked,
                              const RemoveFunction& remove) {
  const std::vector<RemovalItem> items = SelectedItems(list);
  std::size_t removed = 0;
  // However the pass ends, the files already gone leave the list and it is sorted ascending.
  struct Finish {
    ResultList& list;
    const std::vector<RemovalItem>& items;
    const std::size_t& removed;
    ~Finish() {
      DropRemoved(list, items, removed);
      list.Sort(0);
    }
  } finish{list, items, removed};
  return RemoveItems(items, recycleTicked, remove, nullptr, nullptr, removed);
}

}  // namespace quillfen
