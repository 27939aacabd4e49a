#include "jobs/job_controller.h"

#include <chrono>
#include <algorithm>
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

JobController::JobController(QObject* parent) : QObject(parent) {
  // While a job runs, what its worker posted is run here, on the window's thread.
  mailTimer_.setInterval(kMailEvery);
  connect(&mailTimer_, &QTimer::timeout, this, &JobController::TakeMail);
}

void JobController::Post(std::function<void()> call) {
  std::lock_guard lock(mailLock_);
  mail_.push_back(std::move(call));
}

void JobController::TakeMail() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(mailLock_);
    calls.swap(mail_);
  }
  for (auto& call : calls) call();
}

JobController::~JobController() {
  abandon_ = true;
  stop_ = true;
  JoinWorker();
}

void JobController::Begin(Job job) {
  running_ = job;
  mailTimer_.start();
  failure_.reset();
  undoFailures_ = 0;
  emit jobStarted(job);
}

void JobController::End(Job job) {
  running_ = Job::None;
  mailTimer_.stop();
  sorting_ = false;
  emit jobFinished(job);
  if (job == Job::Search && lastSearch_.failure) emit searchFailed(*lastSearch_.failure);
  if (failure_) {
    const RemovalFailure failure = std::move(*failure_);
    const std::size_t undoFailures = undoFailures_;
    failure_.reset();
    undoFailures_ = 0;
    if (undoFailures > 0) {
      emit undoFailed(undoFailures, failure);
    } else {
      emit removalFailed(failure);
    }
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
  if (running_ != Job::None) stop_ = true;
}

void JobController::Abandon() {
  abandon_ = true;
  stop_ = true;
}

void JobController::StartSearch(SearchRequest request, SearchFunction search) {
  if (Busy()) return;
  list_.Clear();
  list_.SetSortDirection(1);
  lastSearch_ = {};
  lastPass_ = {};
  lastTrashPass_.clear();  // the undo is offered until the next search
  searchedFolder_ = request.startFolder;
  searchedIdentity_.reset();
  Begin(Job::Search);
  if (!search) {
    search = [](const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
                const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress) {
      return RunSearch(request, options, stop, abandon, progress);
    };
  }
  Launch([this, request = std::move(request), search = std::move(search)] {
    auto outcome = std::make_shared<SearchOutcome>();
    try {
      *outcome = search(request, options_, stop_, abandon_, [this](const SearchProgress& progress) {
        Post([this, progress] {
              if (running_ == Job::Search) emit searchProgress(progress);
            });
      });
    } catch (...) {
      // Out of memory or the like, by now unwound and freed: the search
      // lists nothing and says why. Nothing may leave this thread.
      *outcome = SearchOutcome{};
      outcome->failure = FailureText(std::current_exception());
    }
    Post([this, outcome] { SearchDone(outcome); });
  });
}

void JobController::SearchDone(std::shared_ptr<SearchOutcome> outcome) {
  JoinWorker();
  lastSearch_ = {outcome->foldersRead, outcome->unreadable,   outcome->firstUnreadable,
                 outcome->stopped,     outcome->startInTrash, outcome->failure};
  if (outcome->startOpened) searchedIdentity_ = outcome->startIdentity;
  // A failed search may have missed any part of the tree: its rows, if it
  // kept any, are not listed as though they were all there is.
  if (outcome->failure) {
    End(Job::Search);
    return;
  }
  list_.Adopt(std::move(outcome->rows));
  // A header click after the search read its column: sort again, ascending.
  if (outcome->sortedBy != list_.SortColumn() && !list_.empty()) {
    StartSort(0);
    return;
  }
  End(Job::Search);
}

std::pair<std::size_t, std::uint64_t> JobController::RemovalTotal() const {
  std::uint64_t bytes = 0;
  if (running_ == Job::Undo) {
    for (const TrashedRow& row : undoRows_) bytes += row.bytes;
    return {undoRows_.size(), bytes};
  }
  for (const RemovalItem& item : removalItems_) bytes += item.bytes;
  return {removalItems_.size(), bytes};
}

std::function<void(const RemovalProgress&)> JobController::ThrottledProgress(Job job) {
  // Called on the worker; a few reports a second, and always the last one.
  return [this, job, throttle = std::make_shared<Throttle>()](const RemovalProgress& done) {
    if (!throttle->Due() && done.done != done.total) return;
    Post([this, job, done] {
      if (running_ == job) emit removalProgress(done);
    });
  };
}

void JobController::StartRemoval(bool recycle, RemoveFunction remove) {
  if (Busy()) return;
  removalItems_ = SelectedItems(list_);
  removalRecycles_ = recycle;
  lastPass_ = {};
  lastTrashPass_.clear();  // the undo is offered until the next removal
  Begin(Job::Removal);
  if (!remove && searchedIdentity_) remove = ListedFileRemoval(searchedFolder_, *searchedIdentity_);
  if (!remove) remove = RemoveByPath;  // rows that no search listed: only tests make those
  Launch([this, recycle, remove = std::move(remove), progress = ThrottledProgress(Job::Removal)] {
    auto outcome = std::make_shared<RemovalOutcome>();
    try {
      RemoveItems(removalItems_, recycle, remove, &stop_, progress, *outcome);
    } catch (const std::exception& error) {
      const std::size_t at = outcome->removed;
      const std::string path = at < removalItems_.size() ? std::string(removalItems_[at].path) : "";
      outcome->failure = RemovalFailure{path, error.what()};
    }
    Post([this, outcome] { RemovalDone(outcome); });
  });
}

void JobController::RemovalDone(std::shared_ptr<RemovalOutcome> outcome) {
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
  DropRemoved(list_, removalItems_, removed);
  removalItems_.clear();
  if (outcome->failure && !outcome->stopped) failure_ = std::move(outcome->failure);
  // The list goes back to ascending order, as after every bulk update.
  SortAgainAndEnd(Job::Removal, 0);
}

void JobController::StartUndo(RestoreFunction restore) {
  if (Busy() || lastTrashPass_.empty()) return;
  if (!restore && searchedIdentity_) restore = ListedFileRestoration(searchedFolder_, *searchedIdentity_);
  if (!restore) return;
  undoRows_ = std::move(lastTrashPass_);
  lastTrashPass_.clear();
  lastPass_ = {};
  Begin(Job::Undo);
  Launch([this, restore = std::move(restore), progress = ThrottledProgress(Job::Undo)] {
    auto outcome = std::make_shared<UndoOutcome>();
    try {
      RestoreRows(undoRows_, restore, &stop_, progress, *outcome);
    } catch (const std::exception& error) {
      // The files not tried stay in the trash and stay offered, as after a stop.
      outcome->stopped = true;
      ++outcome->failed;
      if (!outcome->firstFailure) outcome->firstFailure = RemovalFailure{"", error.what()};
    }
    Post([this, outcome] { UndoDone(outcome); });
  });
}

void JobController::UndoDone(std::shared_ptr<UndoOutcome> outcome) {
  JoinWorker();
  std::vector<ResultList::AddedRow> back;
  back.reserve(outcome->restored.size());
  std::uint64_t bytes = 0;
  for (const std::size_t i : outcome->restored) {
    const TrashedRow& row = undoRows_[i];
    back.push_back({row.path, row.bytes, row.identity});
    bytes += row.bytes;
  }
  list_.AppendSelected(back);
  lastPass_ = {PassSummary::Kind::Restored, back.size(), bytes, outcome->failed, outcome->stopped};
  // Rows are tried last first, so those a stop left untried are the first
  // ones: they stay in the trash and an undo still offers them.
  if (outcome->stopped) {
    const std::size_t tried = std::min(undoRows_.size(), outcome->restored.size() + outcome->failed);
    const auto untried = undoRows_.begin() + static_cast<std::ptrdiff_t>(undoRows_.size() - tried);
    lastTrashPass_.assign(std::make_move_iterator(undoRows_.begin()), std::make_move_iterator(untried));
  }
  undoRows_.clear();
  if (outcome->failed > 0 && outcome->firstFailure) {
    failure_ = std::move(outcome->firstFailure);
    undoFailures_ = outcome->failed;
  }
  if (back.empty()) {
    End(Job::Undo);
    return;
  }
  // The rows that came back take their places in the list's present order.
  SortAgainAndEnd(Job::Undo, list_.SortedDescending() ? 1 : 0);
}

void JobController::SortAgainAndEnd(Job job, int order) {
  if (list_.size() >= kSortInPlaceBelow) {
    StartSort(order);
    return;
  }
  list_.Sort(order);
  End(job);
}

void JobController::ColumnClick(int column) {
  // A removal or an undo keeps the rows where they are until its own sort.
  if ((running_ == Job::Removal || running_ == Job::Undo) && !sorting_) return;
  const int order = list_.ClickColumn(column);
  options_.sortColumn = column;
  if (sorting_) {
    sortAgain_ = order;
    return;
  }
  if (running_ == Job::Search) return;
  if (list_.size() < kSortInPlaceBelow) {
    list_.Sort(order);
    return;
  }
  Begin(Job::Sort);
  StartSort(order);
}

void JobController::StartSort(int order) {
  sorting_ = true;
  const int column = list_.SortColumn();
  const std::vector<ResultRow>* rows = &list_.Rows();
  const bool ranked = list_.Ranked();
  Launch([this, rows, column, order, ranked] {
    // The rows stay as they are meanwhile: nothing changes them while a job runs.
    auto sorted = std::make_shared<SortedCopy>(SortCopy(*rows, column, order == 1, ranked));
    Post([this, sorted] { SortDone(sorted); });
  });
}

void JobController::SortDone(std::shared_ptr<SortedCopy> sorted) {
  JoinWorker();
  list_.TakeOrder(std::move(*sorted));
  if (sortAgain_) {
    const int order = *sortAgain_;
    sortAgain_.reset();
    StartSort(order);
    return;
  }
  End(running_);
}

}  // namespace quillfen
