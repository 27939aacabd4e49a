#include "core/removal_pass.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/listed_file_remover.h"

namespace quillfen {

std::vector<RemovalItem> SelectedItems(const ResultList& list) {
  std::vector<RemovalItem> items;
  for (std::optional<std::size_t> row = list.FirstSelected(); row; row = list.FirstSelected(*row + 1)) {
    const FolderContents* contents = list.Folder(*row);
    items.push_back(RemovalItem{.row = *row,
                                .path = list.Path(*row),
                                .facts = list.Facts(*row),
                                .folder = contents != nullptr,
                                .files = contents != nullptr ? contents->files : 0});
  }
  return items;
}

namespace {

// Files an item counts for in the pass's progress.
std::uint64_t FilesOf(const RemovalItem& item) { return item.folder ? item.files : 1; }

// Lends the remover the pass's steps while the pass runs, and takes them
// back however it ends: they point into the pass.
class LentSteps {
 public:
  LentSteps(const FolderStepsFunction& lend, FolderRemovalSteps steps) : lend_(lend) {
    if (lend_) lend_(std::move(steps));
  }
  ~LentSteps() {
    if (lend_) lend_({});
  }
  LentSteps(const LentSteps&) = delete;
  LentSteps& operator=(const LentSteps&) = delete;

 private:
  const FolderStepsFunction& lend_;
};

}  // namespace

void RemoveItems(const std::vector<RemovalItem>& items, bool recycle, const PassRemover& remover,
                 const std::atomic<bool>* stop, const std::function<void(const RemovalProgress&)>& progress,
                 RemovalOutcome& outcome) {
  outcome = {};
  outcome.trashed.reserve(items.size());
  RemovalProgress done;
  for (const RemovalItem& item : items) {
    done.total += FilesOf(item);
    done.bytesTotal += item.facts.bytes;
  }
  // Where the item at hand ends in the progress: what its files inside
  // report is held below it, as the search's counts may differ from what
  // is found by then.
  RemovalProgress itemEnd;
  FolderRemovalSteps steps;
  steps.stop = stop;
  steps.removed = [&](std::uint64_t bytes) {
    ++outcome.files;
    outcome.bytes += bytes;
    done.done = std::min(done.done + 1, itemEnd.done);
    done.bytesDone = std::min(done.bytesDone + bytes, itemEnd.bytesDone);
    if (progress) progress(done);
  };
  const LentSteps lent(remover.folderSteps, std::move(steps));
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
      if (!written.ok()) {
        outcome.failure = RemovalFailure{.path = std::string(item.path), .error = written.error};
        break;
      }
    }
    const std::uint64_t filesBefore = outcome.files;
    const std::uint64_t bytesBefore = outcome.bytes;
    itemEnd = done;
    itemEnd.done += FilesOf(item);
    itemEnd.bytesDone += item.facts.bytes;
    RemovalResult result = remover.remove(item, recycle);
    if (result.error.stopped() && item.folder && stop != nullptr && stop->load()) {
      // Stopped inside the folder row: what went from it is counted, the row stays.
      outcome.stopped = true;
      break;
    }
    if (!result.ok()) {
      outcome.failure = RemovalFailure{.path = std::string(item.path), .error = result.error};
      break;
    }
    outcome.trashed.push_back(std::move(result.trashed));
    ++outcome.removed;
    // A row removed whole counts as the search counted it.
    outcome.files = filesBefore + FilesOf(item);
    outcome.bytes = bytesBefore + item.facts.bytes;
    if (item.folder) ++outcome.folders;
    done = itemEnd;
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
      for (const RemovalItem& item : upcoming) files.push_back(ListedFile{.path = item.path, .facts = item.facts, .files = item.files});
      return remover->Announce(files, recycle);
    };
  }
  PassRemover pass(
      [remover](const RemovalItem& item, bool recycle) {
        // A folder row's counted bytes go with it, for the home trash's note of its size.
        return remover->Remove(item.path, item.facts.identity, recycle,
                               item.folder ? std::optional<std::uint64_t>(item.facts.bytes) : std::nullopt,
                               item.facts.stamp);
      },
      std::move(announce));
  pass.folderSteps = [remover](FolderRemovalSteps steps) { remover->SetFolderSteps(std::move(steps)); };
  return pass;
}

}  // namespace quillfen
