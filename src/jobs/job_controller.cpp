#include "jobs/job_controller.h"

#include <chrono>
#include <exception>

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
  emit jobStarted(job);
}

void JobController::End(Job job) {
  running_ = Job::None;
  mailTimer_.stop();
  sorting_ = false;
  emit jobFinished(job);
  if (failure_) {
    const RemovalFailure failure = std::move(*failure_);
    failure_.reset();
    emit removalFailed(failure);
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

void JobController::StartSearch(SearchRequest request) {
  if (Busy()) return;
  list_.Clear();
  list_.SetSortDirection(1);
  lastSearch_ = {};
  searchedFolder_ = request.startFolder;
  searchedIdentity_.reset();
  Begin(Job::Search);
  Launch([this, request = std::move(request)] {
    auto outcome = std::make_shared<SearchOutcome>();
    try {
      *outcome = RunSearch(request, options_, stop_, abandon_, [this](const SearchProgress& progress) {
        Post([this, progress] {
              if (running_ == Job::Search) emit searchProgress(progress);
            });
      });
    } catch (const std::exception&) {
      // Out of memory or the like: the search ends with what it could hand over, nothing.
      *outcome = SearchOutcome{};
    }
    Post([this, outcome] { SearchDone(outcome); });
  });
}

void JobController::SearchDone(std::shared_ptr<SearchOutcome> outcome) {
  JoinWorker();
  lastSearch_ = {outcome->foldersRead, outcome->unreadable, outcome->firstUnreadable, outcome->stopped};
  lastSearch_.startInTrash = outcome->startInTrash;
  if (outcome->startOpened) searchedIdentity_ = outcome->startIdentity;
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
  for (const RemovalItem& item : removalItems_) bytes += item.bytes;
  return {removalItems_.size(), bytes};
}

void JobController::StartRemoval(RemoveFunction remove) {
  if (Busy()) return;
  removalItems_ = SelectedItems(list_);
  Begin(Job::Removal);
  if (!remove && searchedIdentity_) remove = ListedFileRemoval(searchedFolder_, *searchedIdentity_);
  if (!remove) remove = RemoveByPath;  // rows that no search listed: only tests make those
  Launch([this, remove = std::move(remove)] {
    auto outcome = std::make_shared<RemovalOutcome>();
    std::size_t removed = 0;
    Throttle throttle;
    const auto progress = [&](const RemovalProgress& done) {
      if (!throttle.Due() && done.done != done.total) return;
      Post([this, done] {
            if (running_ == Job::Removal) emit removalProgress(done);
          });
    };
    try {
      *outcome = RemoveItems(
          removalItems_, [this] { return recycle_.load(); }, remove, &stop_, progress, removed);
    } catch (const std::exception& error) {
      outcome->removed = removed;
      const std::string path = removed < removalItems_.size() ? std::string(removalItems_[removed].path) : "";
      outcome->failure = RemovalFailure{path, error.what()};
    }
    Post([this, outcome] { RemovalDone(outcome); });
  });
}

void JobController::RemovalDone(std::shared_ptr<RemovalOutcome> outcome) {
  JoinWorker();
  DropRemoved(list_, removalItems_, outcome->removed);
  removalItems_.clear();
  if (outcome->failure && !outcome->stopped) failure_ = std::move(outcome->failure);
  // The list goes back to ascending order, as after every bulk update.
  if (list_.size() >= kSortInPlaceBelow) {
    StartSort(0);
    return;
  }
  list_.Sort(0);
  End(Job::Removal);
}

void JobController::ColumnClick(int column) {
  if (running_ == Job::Removal && !sorting_) return;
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
