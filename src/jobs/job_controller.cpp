#include "jobs/job_controller.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>
#include <iterator>

#include "core/failure_text.h"

namespace quillfen {
namespace {

// Progress reaches the window a few times a second, never more often.
class Throttle {
 public:
  bool Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return false;
    last_ = now;
    return true;
  }

 private:
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

JobController::JobController(QObject* parent, SortFunction sort)
    : QObject(parent), sort_(std::move(sort)), wakeNotifier_(wake_.fd(), QSocketNotifier::Read) {
  connect(&wakeNotifier_, &QSocketNotifier::activated, this, [this] {
    wake_.Clear();  // first: a post after TakeMail's swap raises it again
    TakeMail();
  });
}

JobController::~JobController() {
  abandon_ = true;
  stop_ = true;
  JoinWorker();
}

void JobController::Post(std::function<void()> call) {
  bool wake = false;
  {
    std::lock_guard lock(mailLock_);
    wake = mail_.empty();
    mail_.push_back(std::move(call));
  }
  // One wake-up per empty mailbox: TakeMail takes everything posted until it runs.
  if (wake) wake_.Raise();
}

void JobController::TakeMail() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(mailLock_);
    calls.swap(mail_);
  }
  for (auto& call : calls) call();
}

template <typename Change>
void JobController::ChangeList(Change change) {
  emit listAboutToChange();
  change(list_);
  emit listChanged();
}

void JobController::CheckState() const {
  assert((phase_ == Phase::Idle) == (ending_.job == Job::None));
  assert(!queuedSort_ || phase_ == Phase::Sorting);
  assert(phase_ != Phase::Searching || ending_.job == Job::Search);
  assert(phase_ != Phase::Removing || ending_.job == Job::Removal);
  assert(phase_ != Phase::Undoing || ending_.job == Job::Undo);
}

void JobController::Begin(Job job, Phase phase) {
  phase_ = phase;
  ending_ = Ending{job, std::nullopt, 0, std::nullopt};
  CheckState();
  emit jobStarted(job);
}

void JobController::End() {
  Ending ending = std::move(ending_);
  phase_ = Phase::Idle;
  ending_ = {};
  queuedSort_.reset();
  CheckState();
  emit jobFinished(ending.job);
  if (ending.job == Job::Search && lastSearch_.failure) emit searchFailed(*lastSearch_.failure);
  if (ending.sortFailure) emit sortFailed(*ending.sortFailure);
  if (!ending.failure) return;
  if (ending.undoFailures > 0) {
    emit undoFailed(ending.undoFailures, *ending.failure);
  } else {
    emit removalFailed(*ending.failure);
  }
}

void JobController::Launch(std::function<void()> work) {
  JoinWorker();
  stop_ = false;
  abandon_ = false;
  worker_ = std::thread(std::move(work));
}

void JobController::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void JobController::Stop() {
  if (Busy()) stop_ = true;
}

void JobController::Abandon() {
  abandon_ = true;
  stop_ = true;
}

void JobController::SetSubdirectories(bool on) { options_.subfolders = on; }

void JobController::SetBuiltInTicked(std::size_t mask, bool ticked) {
  if (mask < options_.builtInTicked.size()) options_.builtInTicked[mask] = ticked;
}

bool JobController::SetSelected(std::size_t first, std::size_t last, bool selected) {
  if (!SelectionOpen()) return false;
  list_.SetSelectedRange(first, last, selected);
  NoteSelectionChange(first, last, selected);
  return true;
}

bool JobController::SelectAll() {
  if (!SelectionOpen()) return false;
  list_.SelectAll();
  NoteSelectionChange(0, kAllRows, true);
  return true;
}

bool JobController::SelectNone() {
  if (!SelectionOpen()) return false;
  list_.SelectNone();
  NoteSelectionChange(0, kAllRows, false);
  return true;
}

bool JobController::RestoreSelection(const RowSelection::Saved& saved) {
  if (!SelectionOpen()) return false;
  NoteRestore(saved);
  list_.RestoreSelection(saved);
  return true;
}

void JobController::NoteRestore(const RowSelection::Saved& saved) {
  if (phase_ != Phase::Sorting || saved.rows != list_.size()) return;
  // A row at a time over the saved rows: only while a sort runs.
  std::size_t row = saved.FirstRow();
  const std::size_t end = saved.EndRow();
  while (row < end) {
    if (list_.Selected(row) == saved.Selected(row)) {
      ++row;
      continue;
    }
    const bool selected = saved.Selected(row);
    const std::size_t first = row;
    while (row < end && saved.Selected(row) == selected && list_.Selected(row) != selected) ++row;
    NoteSelectionChange(first, row, selected);
  }
}

void JobController::NoteSelectionChange(std::size_t first, std::size_t last, bool selected) {
  if (phase_ != Phase::Sorting) return;
  if (last == kAllRows || (first == 0 && last >= list_.size())) {
    changesDuringSort_.assign(1, SelectionChange{0, kAllRows, selected});
    return;
  }
  if (first < last) changesDuringSort_.push_back({first, last, selected});
}

void JobController::StartSearch(SearchRequest request, SearchFunction search) {
  if (Busy()) return;
  ChangeList([](ResultList& list) {
    list.Clear();
    list.SetSortDirection(1);
  });
  lastSearch_ = {};
  lastPass_ = {};
  lastTrashPass_.clear();  // the undo is offered until the next search
  searchedFolder_ = request.startFolder;
  searchedIdentity_.reset();
  Begin(Job::Search, Phase::Searching);
  if (!search) {
    search = [](const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
                const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress) {
      return RunSearch(request, options, stop, abandon, progress);
    };
  }
  Launch([this, request = std::move(request), search = std::move(search)] {
    auto result = std::make_shared<SearchResult>();
    SearchOutcome* outcome = &result->outcome;
    try {
      *outcome = search(request, options_, stop_, abandon_, [this](const SearchProgress& progress) {
        Post([this, progress] {
          if (phase_ == Phase::Searching) emit searchProgress(progress);
        });
      });
      // The selection's block totals walk every row: here, not on the window's thread.
      result->none = RowSelection(outcome->rows.rows);
    } catch (...) {
      // Out of memory or the like, by now unwound and freed: the search
      // lists nothing and says why. Nothing may leave this thread.
      *outcome = SearchOutcome{};
      result->none = {};
      outcome->failure = FailureText(std::current_exception());
    }
    Post([this, result] { SearchDone(result); });
  });
}

void JobController::SearchDone(std::shared_ptr<SearchResult> result) {
  JoinWorker();
  SearchOutcome* outcome = &result->outcome;
  lastSearch_ = {outcome->foldersRead, outcome->unreadable,   outcome->firstUnreadable,
                 outcome->stopped,     outcome->startInTrash, outcome->failure};
  if (outcome->startOpened) searchedIdentity_ = outcome->startIdentity;
  // A failed search may have missed any part of the tree: its rows, if it
  // kept any, are not listed as though they were all there is.
  if (outcome->failure) {
    End();
    return;
  }
  ChangeList([&](ResultList& list) { list.Adopt(std::move(outcome->rows), std::move(result->none)); });
  // A header click after the search read its column: sort again, ascending.
  if (outcome->sortedBy != list_.SortColumn() && !list_.empty()) {
    SortAndEnd(false);
    return;
  }
  End();
}

std::pair<std::size_t, std::uint64_t> JobController::RemovalTotal() const {
  std::uint64_t bytes = 0;
  if (ending_.job == Job::Undo) {
    for (const TrashedRow& row : undoRows_) bytes += row.bytes;
    return {undoRows_.size(), bytes};
  }
  for (const RemovalItem& item : removalItems_) bytes += item.bytes;
  return {removalItems_.size(), bytes};
}

std::function<void(const RemovalProgress&)> JobController::ThrottledProgress(Job job) {
  // Called on the worker; a few reports a second, and always the last one.
  const Phase phase = job == Job::Undo ? Phase::Undoing : Phase::Removing;
  return [this, phase, throttle = std::make_shared<Throttle>()](const RemovalProgress& done) {
    if (!throttle->Due() && done.done != done.total) return;
    Post([this, phase, done] {
      if (phase_ == phase) emit removalProgress(done);
    });
  };
}

void JobController::StartRemoval(bool recycle, RemoveFunction remove) {
  if (Busy()) return;
  if (!remove && searchedIdentity_) remove = ListedFileRemoval(searchedFolder_, *searchedIdentity_);
  // Rows come only from a search that opened its folder; without one there is nothing to check them against.
  if (!remove) return;
  removalItems_ = SelectedItems(list_);
  removalRecycles_ = recycle;
  lastPass_ = {};
  lastTrashPass_.clear();  // the undo is offered until the next removal
  Begin(Job::Removal, Phase::Removing);
  Launch([this, recycle, remove = std::move(remove), progress = ThrottledProgress(Job::Removal)] {
    auto outcome = std::make_shared<RemovalOutcome>();
    std::shared_ptr<ResultList::KeptRows> kept;
    try {
      RemoveItems(removalItems_, recycle, remove, &stop_, progress, *outcome);
    } catch (...) {
      // The pass ends at the file it was at, as after a failure: that row
      // and the rest stay, and the window is told why.
      const std::size_t at = outcome->removed;
      std::string path;
      try {
        if (at < removalItems_.size()) path = removalItems_[at].path;
      } catch (...) {
        // No memory even for the path: the reason alone is told.
      }
      outcome->failure = RemovalFailure{std::move(path), FailureText(std::current_exception())};
    }
    // The rows that stay, made here: the list does not change while the pass
    // runs (the selection is held and sorts wait), so the window only swaps.
    try {
      const std::size_t removed = std::min(outcome->removed, removalItems_.size());
      std::vector<std::size_t> rows;
      rows.reserve(removed);
      for (std::size_t i = 0; i < removed; ++i) rows.push_back(removalItems_[i].row);
      std::sort(rows.begin(), rows.end());
      kept = std::make_shared<ResultList::KeptRows>(list_.PrepareKept(rows));
    } catch (...) {
      kept.reset();  // out of memory: the window drops the rows itself
    }
    Post([this, outcome, kept] { RemovalDone(outcome, kept); });
  });
}

void JobController::RemovalDone(std::shared_ptr<RemovalOutcome> outcome, std::shared_ptr<ResultList::KeptRows> kept) {
  JoinWorker();
  const std::size_t removed = std::min(outcome->removed, removalItems_.size());
  lastPass_ = {removalRecycles_ ? PassSummary::Kind::Trashed : PassSummary::Kind::Deleted, removed, 0, 0,
               outcome->stopped};
  for (std::size_t i = 0; i < removed; ++i) {
    const RemovalItem& item = removalItems_[i];
    lastPass_.bytes += item.bytes;
    // A row whose file an earlier row of the pass took (the same file by
    // another path) has no place of its own in the trash.
    if (i < outcome->trashed.size() && outcome->trashed[i] != nullptr) {
      lastTrashPass_.push_back({std::string(item.path), item.bytes, item.identity, outcome->trashed[i]});
    }
  }
  if (outcome->failure && !outcome->stopped) ending_.failure = std::move(outcome->failure);
  const bool sortHere = list_.size() - removed < kSortInPlaceBelow;
  // The list goes back to ascending order; a short one in the same step.
  ChangeList([&](ResultList& list) {
    if (kept) {
      list.TakeKept(std::move(*kept));
    } else {
      DropRemoved(list, removalItems_, removed);
    }
    if (sortHere) list.Sort(false);
  });
  removalItems_.clear();
  if (sortHere) {
    End();
    return;
  }
  StartSort(false);
}

void JobController::StartUndo(RestoreFunction restore) {
  if (Busy() || lastTrashPass_.empty()) return;
  if (!restore && searchedIdentity_) restore = ListedFileRestoration(searchedFolder_, *searchedIdentity_);
  if (!restore) return;
  undoRows_ = std::move(lastTrashPass_);
  lastTrashPass_.clear();
  lastPass_ = {};
  Begin(Job::Undo, Phase::Undoing);
  Launch([this, restore = std::move(restore), progress = ThrottledProgress(Job::Undo)] {
    auto outcome = std::make_shared<UndoOutcome>();
    try {
      RestoreRows(undoRows_, restore, &stop_, progress, *outcome);
    } catch (...) {
      // The files not tried stay in the trash and stay offered, as after a stop.
      outcome->stopped = true;
      ++outcome->failed;
      if (!outcome->firstFailure) outcome->firstFailure = RemovalFailure{"", FailureText(std::current_exception())};
    }
    // The list with room for the rows that came back, copied here: its rows
    // do not change during an undo (sorts wait; the selection lives apart).
    auto room = std::make_shared<std::vector<ResultRow>>();
    try {
      if (!outcome->restored.empty()) *room = list_.PrepareRoom(outcome->restored.size());
    } catch (...) {
      room->clear();  // out of memory: the window makes room itself
    }
    Post([this, outcome, room] { UndoDone(outcome, room); });
  });
}

void JobController::UndoDone(std::shared_ptr<UndoOutcome> outcome, std::shared_ptr<std::vector<ResultRow>> room) {
  JoinWorker();
  std::vector<ResultList::AddedRow> back;
  back.reserve(outcome->restored.size());
  std::uint64_t bytes = 0;
  for (const std::size_t i : outcome->restored) {
    const TrashedRow& row = undoRows_[i];
    back.push_back({row.path, row.bytes, row.identity});
    bytes += row.bytes;
  }
  lastPass_ = {PassSummary::Kind::Restored, back.size(), bytes, outcome->failed, outcome->stopped};
  if (outcome->failed > 0 && outcome->firstFailure) {
    ending_.failure = std::move(outcome->firstFailure);
    ending_.undoFailures = outcome->failed;
  }
  if (back.empty()) {
    undoRows_.clear();
    End();
    return;
  }
  // The rows that came back take their places in the list's present order:
  // a short list in the same step.
  const bool descending = list_.SortedDescending();
  const bool sortHere = list_.size() + back.size() < kSortInPlaceBelow;
  ChangeList([&](ResultList& list) {
    list.AppendSelected(back, std::move(*room));
    if (sortHere) list.Sort(descending);
  });
  // Rows are tried last first, so those a stop left untried are the first
  // ones: they stay in the trash and an undo still offers them.
  if (outcome->stopped) {
    const std::size_t tried = std::min(undoRows_.size(), outcome->restored.size() + outcome->failed);
    const auto untried = undoRows_.begin() + static_cast<std::ptrdiff_t>(undoRows_.size() - tried);
    lastTrashPass_.assign(std::make_move_iterator(undoRows_.begin()), std::make_move_iterator(untried));
  }
  undoRows_.clear();
  if (sortHere) {
    End();
    return;
  }
  StartSort(descending);
}

void JobController::SortAndEnd(bool descending) {
  if (list_.size() >= kSortInPlaceBelow) {
    StartSort(descending);
    return;
  }
  ChangeList([&](ResultList& list) { list.Sort(descending); });
  End();
}

void JobController::ColumnClick(int column) {
  // A removal or an undo keeps the rows where they are until its own sort.
  if (phase_ == Phase::Removing || phase_ == Phase::Undoing) return;
  const bool descending = list_.ClickColumn(column);
  options_.sortColumn = column;
  switch (phase_) {
    case Phase::Sorting:
      queuedSort_ = descending;
      return;
    case Phase::Searching:
      return;  // no rows yet: the search sorts by the column at its end
    default:
      break;
  }
  if (list_.size() < kSortInPlaceBelow) {
    ChangeList([&](ResultList& list) { list.Sort(descending); });
    return;
  }
  Begin(Job::Sort, Phase::Sorting);
  StartSort(descending);
}

void JobController::StartSort(bool descending) {
  phase_ = Phase::Sorting;
  queuedSort_.reset();
  changesDuringSort_.clear();
  CheckState();
  const int column = list_.SortColumn();
  const std::vector<ResultRow>* rows = &list_.Rows();
  const bool ranked = list_.Ranked();
  // The worker carries the selection as it is now (a copy of one bit per
  // row and three numbers per 64 rows); changes made meanwhile are noted and
  // replayed at the end.
  auto outcome = std::make_shared<SortOutcome>();
  outcome->selection = list_.Selection();
  Launch([this, rows, column, descending, ranked, outcome] {
    // The rows stay as they are meanwhile: nothing changes them while a job runs.
    try {
      outcome->order = sort_(*rows, column, descending, ranked);
      outcome->selection = RowSelection(outcome->order.rows, outcome->selection, outcome->order.from);
    } catch (...) {
      // Out of memory: the rows stay in the order they had, which is still a
      // list, and the window is told why.
      outcome->order = {};
      outcome->selection = {};
      try {
        outcome->failure = FailureText(std::current_exception());
      } catch (...) {
        outcome->failure.emplace();
      }
    }
    Post([this, outcome] { SortDone(outcome); });
  });
}

void JobController::SortDone(std::shared_ptr<SortOutcome> sorted) {
  JoinWorker();
  std::vector<SelectionChange> changes;
  changes.swap(changesDuringSort_);
  if (sorted->failure) {
    ending_.sortFailure = std::move(sorted->failure);
  } else {
    SortOutcome& outcome = *sorted;
    if (!changes.empty()) {
      // Selection changes made during the sort, in the old order. Select all
      // or none is one step; a range of k rows costs k steps and, once, a
      // map from old places to new ones.
      std::vector<std::uint32_t> to;
      for (const SelectionChange& change : changes) {
        if (change.last == kAllRows) {
          outcome.selection.SetAll(change.selected);
          continue;
        }
        if (to.empty()) {
          to.resize(outcome.order.from.size());
          for (std::size_t i = 0; i < to.size(); ++i) to[outcome.order.from[i]] = static_cast<std::uint32_t>(i);
        }
        for (std::size_t row = change.first; row < std::min(change.last, to.size()); ++row) {
          outcome.selection.SetRange(outcome.order.rows, to[row], to[row] + 1, change.selected);
        }
      }
    }
    ChangeList([&](ResultList& list) { list.TakeOrder(std::move(outcome.order), std::move(outcome.selection)); });
  }
  if (queuedSort_) {
    StartSort(*queuedSort_);
    return;
  }
  End();
}

}  // namespace quillfen
