#include "core/removal_pass.h"

#include <algorithm>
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

void RemoveItems(const std::vector<RemovalItem>& items, bool recycle, const PassRemover& remover,
                 const std::atomic<bool>* stop, const std::function<void(const RemovalProgress&)>& progress,
                 RemovalOutcome& outcome) {
  outcome = {};
  outcome.trashed.reserve(items.size());
  RemovalProgress done;
  done.total = items.size();
  for (const RemovalItem& item : items) done.bytesTotal += item.bytes;
  std::size_t announced = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RemovalItem& item = items[i];
    if (stop != nullptr && stop->load()) {
      outcome.stopped = true;
      break;
    }
    if (remover.announce && i == announced) {
      announced = std::min(items.size(), i + kAnnouncedItems);
      const RemovalResult written = remover.announce(std::span(items).subspan(i, announced - i), recycle);
      if (written.code != 0) {
        outcome.failure = RemovalFailure{std::string(item.path), written.error};
        break;
      }
    }
    RemovalResult result = remover.remove(item, recycle);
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

PassRemover ListedFileRemoval(std::string startFolder, FileIdentity startIdentity, std::string journalFolder) {
  // Shared, as a std::function must be copyable; the remover keeps its handles between files.
  auto remover = std::make_shared<ListedFileRemover>(std::move(startFolder), startIdentity);
  AnnounceFunction announce;
  if (!journalFolder.empty()) {
    remover->UseJournal(std::move(journalFolder));
    announce = [remover](std::span<const RemovalItem> upcoming, bool recycle) {
      std::vector<ListedFile> files;
      files.reserve(upcoming.size());
      for (const RemovalItem& item : upcoming) files.push_back({item.path, item.identity});
      return remover->Announce(files, recycle);
    };
  }
  return PassRemover(
      [remover](const RemovalItem& item, bool recycle) { return remover->Remove(item.path, item.identity, recycle); },
      std::move(announce));
}

}  // namespace quillfen
