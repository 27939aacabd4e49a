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
                                .files = contents != nullptr ? contents->files : 0,
                                .folders = contents != nullptr ? contents->folders : 0,
                                .unremovable = list.UnremovableRow(*row)});
  }
  return items;
}

namespace {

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

inline constexpr std::size_t kNoEarlier = static_cast<std::size_t>(-1);

// For each item, the nearest earlier item listing the same file (one search
// stores a path once, however many masks listed it, so the rows share the
// pointer), or kNoEarlier. A sort of pointers, on the pass's thread.
std::vector<std::size_t> EarlierListings(const std::vector<RemovalItem>& items) {
  std::vector<std::size_t> earlier(items.size(), kNoEarlier);
  std::vector<std::pair<const char*, std::size_t>> byPath;
  byPath.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) byPath.emplace_back(items[i].path.data(), i);
  std::sort(byPath.begin(), byPath.end());
  for (std::size_t k = 1; k < byPath.size(); ++k) {
    const RemovalItem& before = items[byPath[k - 1].second];
    const RemovalItem& now = items[byPath[k].second];
    if (byPath[k - 1].first == byPath[k].first && before.path.size() == now.path.size() &&
        before.facts.identity == now.facts.identity)
      earlier[byPath[k].second] = byPath[k - 1].second;
  }
  return earlier;
}

}  // namespace

void RemoveItems(const std::vector<RemovalItem>& items, bool recycle, const PassRemover& remover,
                 const std::atomic<bool>* stop, const std::function<void(const RemovalProgress&)>& progress,
                 RemovalOutcome& outcome, bool keepGoing) {
  outcome = {};
  outcome.trashed.reserve(items.size());
  outcome.gone.reserve(items.size());
  const std::vector<std::size_t> earlier = EarlierListings(items);
  // Whether each item's file went in this pass, for the later rows of a file listed twice.
  std::vector<bool> went(items.size());
  // The progress's totals count each file once and leave out what is skipped.
  RemovalProgress done;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (earlier[i] != kNoEarlier || items[i].unremovable != Unremovable::No) continue;
    done.total += CountOf(items[i]).files;
    done.bytesTotal += items[i].facts.bytes;
  }
  // Where the item at hand ends in the progress: what its files inside
  // report is held below it, as the search's counts may differ from what
  // is found by then.
  RemovalProgress itemEnd;
  FolderRemovalSteps steps;
  steps.stop = stop;
  steps.removed = [&](std::uint64_t bytes) {
    ++outcome.count.files;
    outcome.count.bytes += bytes;
    done.done = std::min(done.done + 1, itemEnd.done);
    done.bytesDone = std::min(done.bytesDone + bytes, itemEnd.bytesDone);
    if (progress) progress(done);
  };
  const LentSteps lent(remover.folderSteps, std::move(steps));
  const auto fail = [&](const RemovalItem& item, const RemovalError& error) {
    RemovalFailure failure{.path = std::string(item.path), .error = error};
    if (!outcome.failure) {
      outcome.failure = std::move(failure);
    } else {
      outcome.laterFailures.push_back(std::move(failure));
    }
  };
  const auto gone = [&](std::size_t i, std::shared_ptr<const TrashPlacement> placement) {
    outcome.gone.push_back(i);
    outcome.trashed.push_back(std::move(placement));
    outcome.removed = outcome.gone.size();
    went[i] = true;
  };
  std::size_t announced = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RemovalItem& item = items[i];
    outcome.at = i;
    if (stop != nullptr && stop->load()) {
      outcome.stopped = true;
      break;
    }
    if (item.unremovable != Unremovable::No) {
      ++(IsGuard(item.unremovable) ? outcome.guarded : outcome.skipped);
      continue;
    }
    if (earlier[i] != kNoEarlier) {
      // The same file, listed twice, is tried once: gone with its earlier
      // row and counted there, or staying with it (a failure named once).
      if (went[earlier[i]]) gone(i, nullptr);
      continue;
    }
    if (remover.announce && i >= announced) {
      // The next items to be tried, in order: a row that is skipped or
      // repeats an earlier one is never named, as it never moves.
      std::vector<RemovalItem> upcoming;
      for (announced = i; announced < items.size() && upcoming.size() < kAnnouncedItems; ++announced) {
        if (earlier[announced] == kNoEarlier && items[announced].unremovable == Unremovable::No)
          upcoming.push_back(items[announced]);
      }
      const RemovalResult written = remover.announce(upcoming, recycle);
      if (!written.ok()) {
        // Nothing of the group may move unannounced: the pass ends here, keepGoing or not.
        fail(item, written.error);
        break;
      }
    }
    const RowCount before = outcome.count;
    itemEnd = done;
    itemEnd.done += CountOf(item).files;
    itemEnd.bytesDone += item.facts.bytes;
    RemovalResult result = remover.remove(item, recycle);
    const bool stoppedInside = result.error.stopped() && item.folder && stop != nullptr && stop->load();
    if (!result.ok()) {
      if (item.folder && outcome.count.files > before.files) {
        // What went from inside it is counted; the row stays with the rest.
        outcome.partly.push_back(PartlyRemoved{
            .item = i, .files = outcome.count.files - before.files, .bytes = outcome.count.bytes - before.bytes});
      }
      if (stoppedInside) {
        outcome.stopped = true;
        break;
      }
      fail(item, result.error);
      if (!keepGoing) break;
      done = itemEnd;
      if (progress) progress(done);
      continue;
    }
    gone(i, std::move(result.trashed));
    // A row removed whole counts as the search counted it.
    outcome.count = before;
    outcome.count += CountOf(item);
    done = itemEnd;
    if (progress) progress(done);
  }
}

ResultList::Discarded DropRemoved(ResultList& list, const std::vector<RemovalItem>& items,
                                  const std::vector<std::size_t>& gone) {
  std::vector<std::size_t> rows;
  rows.reserve(gone.size());
  for (const std::size_t i : gone) rows.push_back(items[i].row);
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
      for (const RemovalItem& item : upcoming)
        files.push_back(ListedFile{.path = item.path, .facts = item.facts, .files = item.files});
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
