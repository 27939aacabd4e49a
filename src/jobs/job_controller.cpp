#include "jobs/job_controller.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>
#include <iterator>

#include "core/failure_reason.h"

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
  if ((phase_ != Phase::Sorting && phase_ != Phase::Undoing) || saved.rows != list_.size()) return;
  // A row at a time over the saved rows: only while a sort or an undo runs.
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
  if (phase_ != Phase::Sorting && phase_ != Phase::Undoing) return;
  if (last == kAllRows || (first == 0 && last >= list_.size())) {
    changesDuringJob_.assign(1, SelectionChange{0, kAllRows, selected});
    return;
  }
  if (first < last) changesDuringJob_.push_back({first, last, selected});
}

void JobController::ReplaySelectionChanges(RowSelection& selection, const std::vector<ResultRow>& rows,
                                           const std::vector<std::uint32_t>* to, std::size_t limit) {
  std::vector<SelectionChange> changes;
  changes.swap(changesDuringJob_);
  for (const SelectionChange& change : changes) {
    if (change.last == kAllRows) {
      if (limit >= selection.size()) {
        selection.SetAll(change.selected);
      } else {
        selection.SetRange(rows, 0, limit, change.selected);
      }
      continue;
    }
    const std::size_t last = std::min(change.last, limit);
    if (to == nullptr) {
      if (change.first < last) selection.SetRange(rows, change.first, last, change.selected);
      continue;
    }
    // A range of k rows lands in k places of the new order.
    for (std::size_t row = change.first; row < std::min(last, to->size()); ++row) {
      selection.SetRange(rows, (*to)[row], (*to)[row] + 1, change.selected);
    }
  }
}

void JobController::StartSearch(SearchRequest request, SearchFunction search) {
  if (Busy()) return;
  ChangeList([this](ResultList& list) {
    freeing_.Free(list.Clear());
    list.SetSortDirection(1);
  });
  lastSearch_ = {};
  lastPass_ = {};
  freeing_.Free(std::exchange(lastTrashPass_, {}));  // the undo is offered until the next search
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
    Post([this, result]() mutable { SearchDone(std::move(result)); });
  });
}

void JobController::SearchDone(std::shared_ptr<SearchResult> result) {
  JoinWorker();
  SearchOutcome* outcome = &result->outcome;
  lastSearch_ = {outcome->foldersRead, outcome->unreadable,   outcome->firstUnreadable, outcome->firstUnreadableError,
                 outcome->stopped,     outcome->startInTrash, outcome->failure};
  if (outcome->startOpened) searchedIdentity_ = outcome->startIdentity;
  // A failed search may have missed any part of the tree: its rows, if it
  // kept any, are not listed as though they were all there is.
  if (outcome->failure) {
    End();
    return;
  }
  ChangeList(
      [&](ResultList& list) { freeing_.Free(list.Adopt(std::move(outcome->rows), std::move(result->none))); });
  // A header click after the search read its column: sort again, ascending.
  if (outcome->sortedBy != list_.SortColumn() && !list_.empty()) {
    SortAndEnd(false);
    return;
  }
  End();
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

namespace {

// What an undo of a trash pass's first `removed` items puts back: each row
// whose file went to a place of its own in the trash (a row whose file an
// earlier row of the pass took, the same file by another path, has none).
TrashPass RecordTrashPass(const std::vector<RemovalItem>& items, const RemovalOutcome& outcome, std::size_t removed) {
  TrashPass pass;
  for (std::size_t i = 0; i < removed && i < outcome.trashed.size(); ++i) {
    if (outcome.trashed[i] == nullptr) continue;
    const RemovalItem& item = items[i];
    pass.rows.push_back({std::string(item.path), item.bytes, item.identity, outcome.trashed[i]});
    pass.bytes += item.bytes;
  }
  return pass;
}

// The rows of `rows` at `restored`, as the list takes them back, and their bytes.
std::vector<ResultList::AddedRow> RowsBack(const std::vector<TrashedRow>& rows, const std::vector<std::size_t>& restored,
                                           std::uint64_t& bytes) {
  std::vector<ResultList::AddedRow> back;
  back.reserve(restored.size());
  bytes = 0;
  for (const std::size_t i : restored) {
    const TrashedRow& row = rows[i];
    back.push_back({row.path, row.bytes, row.identity});
    bytes += row.bytes;
  }
  return back;
}

}  // namespace

void JobController::StartRemoval(bool recycle, RemoveFunction remove) {
  if (Busy()) return;
  if (!remove && searchedIdentity_) remove = ListedFileRemoval(searchedFolder_, *searchedIdentity_);
  // Rows come only from a search that opened its folder; without one there is nothing to check them against.
  if (!remove) return;
  // The pass works on the selection as it stands: it is held until the pass
  // ends, and the rows stay where they are (sorts wait), so the worker reads
  // both while the window's thread only reads them too.
  passTotal_ = {list_.SelectedCount(), list_.SelectedBytes()};
  removalRecycles_ = recycle;
  lastPass_ = {};
  freeing_.Free(std::exchange(lastTrashPass_, {}));  // the undo is offered until the next removal
  Begin(Job::Removal, Phase::Removing);
  Launch([this, recycle, remove = std::move(remove), progress = ThrottledProgress(Job::Removal)] {
    auto end = std::make_shared<RemovalEnd>();
    RemovalOutcome& outcome = end->outcome;
    try {
      end->items = SelectedItems(list_);
      RemoveItems(end->items, recycle, remove, &stop_, progress, outcome);
    } catch (...) {
      // The pass ends at the file it was at, as after a failure: that row
      // and the rest stay, and the window is told why.
      const std::size_t at = outcome.removed;
      std::string path;
      try {
        if (at < end->items.size()) path = end->items[at].path;
      } catch (...) {
        // No memory even for the path: the reason alone is told.
      }
      outcome.failure = RemovalFailure{std::move(path), FailureText(std::current_exception())};
    }
    const std::size_t removed = std::min(outcome.removed, end->items.size());
    try {
      end->trashed = RecordTrashPass(end->items, outcome, removed);
      end->recorded = true;
    } catch (...) {
      end->trashed = {};  // out of memory: the window's thread tries again
    }
    // The rows that stay, made here: the list does not change while the pass runs.
    try {
      std::vector<std::size_t> rows;
      rows.reserve(removed);
      for (std::size_t i = 0; i < removed; ++i) rows.push_back(end->items[i].row);
      std::sort(rows.begin(), rows.end());
      end->kept = list_.PrepareKept(rows);
    } catch (...) {
      end->kept.reset();  // out of memory: the window drops the rows itself
    }
    Post([this, end]() mutable { RemovalDone(std::move(end)); });
  });
}

void JobController::RemovalDone(std::shared_ptr<RemovalEnd> end) {
  JoinWorker();
  RemovalOutcome& outcome = end->outcome;
  const std::size_t removed = std::min(outcome.removed, end->items.size());
  // Every selected row gone: the selection's bytes. A pass that ended early
  // took fewer, counted here.
  std::uint64_t removedBytes = passTotal_.second;
  if (removed != passTotal_.first) {
    removedBytes = 0;
    for (std::size_t i = 0; i < removed; ++i) removedBytes += end->items[i].bytes;
  }
  lastPass_ = {removalRecycles_ ? PassSummary::Kind::Trashed : PassSummary::Kind::Deleted, removed, removedBytes, 0,
               outcome.stopped};
  if (!end->recorded) end->trashed = RecordTrashPass(end->items, outcome, removed);
  lastTrashPass_ = std::move(end->trashed);
  if (outcome.failure && !outcome.stopped) ending_.failure = std::move(outcome.failure);
  const bool sortHere = list_.size() - removed < kSortInPlaceBelow;
  // The list goes back to ascending order; a short one in the same step.
  ChangeList([&](ResultList& list) {
    if (end->kept) {
      freeing_.Free(list.TakeKept(std::move(*end->kept)));
    } else {
      DropRemoved(list, end->items, removed);
    }
    if (sortHere) list.Sort(false);
  });
  freeing_.Free(std::move(end));
  if (sortHere) {
    End();
    return;
  }
  StartSort(false);
}

void JobController::StartUndo(RestoreFunction restore) {
  if (Busy() || lastTrashPass_.rows.empty()) return;
  if (!restore && searchedIdentity_) restore = ListedFileRestoration(searchedFolder_, *searchedIdentity_);
  if (!restore) return;
  auto end = std::make_shared<UndoEnd>();
  TrashPass pass = std::exchange(lastTrashPass_, {});
  passTotal_ = {pass.rows.size(), pass.bytes};
  end->rows = std::move(pass.rows);
  lastPass_ = {};
  changesDuringJob_.clear();
  // The worker makes the list with the rows that come back from this copy
  // of the selection; changes made meanwhile are noted and replayed.
  RowSelection selection = list_.Selection();
  Begin(Job::Undo, Phase::Undoing);
  Launch([this, end, selection = std::move(selection), restore = std::move(restore),
          progress = ThrottledProgress(Job::Undo)]() mutable {
    UndoOutcome& outcome = end->outcome;
    try {
      RestoreRows(end->rows, restore, &stop_, progress, outcome);
    } catch (...) {
      // The files not tried stay in the trash and stay offered, as after a stop.
      outcome.stopped = true;
      ++outcome.failed;
      if (!outcome.firstFailure) outcome.firstFailure = RemovalFailure{"", FailureText(std::current_exception())};
    }
    // Rows are tried last first, so those a stop left untried are the first
    // ones: they stay in the trash and an undo still offers them.
    if (outcome.stopped) {
      const std::size_t tried = std::min(end->rows.size(), outcome.restored.size() + outcome.failed);
      const std::size_t untried = end->rows.size() - tried;
      try {
        end->untried.rows.reserve(untried);
        for (std::size_t i = 0; i < untried; ++i) {
          end->untried.bytes += end->rows[i].bytes;
          end->untried.rows.push_back(std::move(end->rows[i]));
        }
      } catch (...) {
        // Out of memory: those files stay in the trash, no longer offered.
      }
    }
    // The list with the rows that came back, made here: its rows do not
    // change during an undo (sorts wait; the selection lives apart).
    try {
      const std::vector<ResultList::AddedRow> back = RowsBack(end->rows, outcome.restored, end->restoredBytes);
      if (!back.empty()) end->appended = list_.PrepareAppend(back, std::move(selection));
    } catch (...) {
      end->appended.reset();  // out of memory: the window adds the rows itself
    }
    Post([this, end]() mutable { UndoDone(std::move(end)); });
  });
}

void JobController::UndoDone(std::shared_ptr<UndoEnd> end) {
  JoinWorker();
  UndoOutcome& outcome = end->outcome;
  std::vector<ResultList::AddedRow> back;  // only when the worker could not make the list
  if (!end->appended) back = RowsBack(end->rows, outcome.restored, end->restoredBytes);
  const std::size_t restored = outcome.restored.size();
  lastPass_ = {PassSummary::Kind::Restored, restored, end->restoredBytes, outcome.failed, outcome.stopped};
  if (outcome.failed > 0 && outcome.firstFailure) {
    ending_.failure = std::move(outcome.firstFailure);
    ending_.undoFailures = outcome.failed;
  }
  lastTrashPass_ = std::move(end->untried);
  if (restored == 0) {
    changesDuringJob_.clear();
    freeing_.Free(std::move(end));
    End();
    return;
  }
  // The rows that came back take their places in the list's present order:
  // a short list in the same step.
  const bool descending = list_.SortedDescending();
  const bool sortHere = list_.size() + restored < kSortInPlaceBelow;
  ChangeList([&](ResultList& list) {
    ResultList::Discarded discarded;
    if (end->appended) {
      // Selection changes made during the undo, on the rows that were there.
      ReplaySelectionChanges(end->appended->selection, end->appended->rows, nullptr, end->appended->from);
      if (!list.TakeAppended(std::move(*end->appended), discarded)) end->appended.reset();
    }
    changesDuringJob_.clear();
    if (!end->appended) discarded = list.AppendSelected(back);
    freeing_.Free(std::move(discarded));
    if (sortHere) list.Sort(descending);
  });
  freeing_.Free(std::move(end));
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
  changesDuringJob_.clear();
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
    Post([this, outcome]() mutable { SortDone(std::move(outcome)); });
  });
}

void JobController::SortDone(std::shared_ptr<SortOutcome> sorted) {
  JoinWorker();
  if (sorted->failure) {
    changesDuringJob_.clear();
    ending_.sortFailure = std::move(sorted->failure);
  } else {
    SortOutcome& outcome = *sorted;
    // Selection changes made during the sort, in the old order. Select all
    // or none is one step; a range of k rows costs k steps and, once, a map
    // from old places to new ones.
    std::vector<std::uint32_t> to;
    const bool ranges = std::any_of(changesDuringJob_.begin(), changesDuringJob_.end(),
                                    [](const SelectionChange& change) { return change.last != kAllRows; });
    if (ranges) {
      to.resize(outcome.order.from.size());
      for (std::size_t i = 0; i < to.size(); ++i) to[outcome.order.from[i]] = static_cast<std::uint32_t>(i);
    }
    ReplaySelectionChanges(outcome.selection, outcome.order.rows, ranges ? &to : nullptr,
                           outcome.order.rows.size());
    ChangeList([&](ResultList& list) {
      freeing_.Free(list.TakeOrder(std::move(outcome.order), std::move(outcome.selection)));
    });
  }
  freeing_.Free(std::move(sorted));  // the old places of the rows, among others
  if (queuedSort_) {
    StartSort(*queuedSort_);
    return;
  }
  End();
}

}  // namespace quillfen
