#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/removal_pass.h"
#include "core/result_list.h"
#include "core/search_run.h"
#include "core/trash_undo.h"

namespace quillfen {

// What the last finished search left besides its rows.
struct SearchSummary {
  std::uint64_t foldersRead = 0;
  std::uint64_t unreadable = 0;
  std::string firstUnreadable;
  bool stopped = false;
  bool startInTrash = false;
  // Why the search failed; it then listed nothing.
  std::optional<std::string> failure;
};

// What a search job runs: RunSearch with the walk's own settings, unless a
// test hands in another.
using SearchFunction = std::function<SearchOutcome(
    const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
    const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress)>;

// What the last removal pass or undo did, for the status line.
struct PassSummary {
  enum class Kind { None, Deleted, Trashed, Restored };
  Kind kind = Kind::None;
  std::size_t files = 0;  // deleted for good, moved to the trash, or put back
  std::uint64_t bytes = 0;
  std::size_t notRestored = 0;  // an undo's files that stayed in the trash
  bool stopped = false;
};

// Owns the result list and runs one job at a time on a worker thread: a
// search, a removal pass or a sort of a large list. The window asks; the
// controller tells it, on the window's thread, how a job goes and when it
// ends. A stop request ends the running job early, keeping what it did.
class JobController : public QObject {
  Q_OBJECT

 public:
  enum class Job { None, Search, Removal, Undo, Sort };

  explicit JobController(QObject* parent = nullptr);
  // Abandons a running job and waits for its thread, which a stop ends quickly.
  ~JobController() override;

  ResultList& list() { return list_; }
  const ResultList& list() const { return list_; }
  // The check boxes a running search reads, mirrored here by the window.
  LiveSearchOptions& searchOptions() { return options_; }

  Job running() const { return running_; }
  bool Busy() const { return running_ != Job::None; }
  const SearchSummary& lastSearch() const { return lastSearch_; }
  const PassSummary& lastPass() const { return lastPass_; }
  // Files and bytes the running removal pass or undo was given.
  std::pair<std::size_t, std::uint64_t> RemovalTotal() const;
  // Whether the running removal pass moves files to the trash.
  bool RemovalRecycles() const { return removalRecycles_; }
  // Whether the last trash pass can be undone: it moved files and no search,
  // removal or undo has started since.
  bool CanUndo() const { return !Busy() && !lastTrashPass_.empty(); }

  // Empties the list and searches. Ignored while a job runs. A search that
  // fails (out of memory, say) lists nothing and tells why: searchFailed.
  void StartSearch(SearchRequest request, SearchFunction search = {});
  // Removes the selected rows' files from the top down, all of them to the
  // trash or all for good (`recycle`, fixed for the pass). Ignored while a
  // job runs. `remove` defaults to removing only what the last search
  // listed, as it listed it.
  void StartRemoval(bool recycle, RemoveFunction remove = {});
  // Puts the files of the last trash pass back, last first; those that come
  // back return to the list as selected rows. Ignored while a job runs or
  // when there is nothing to undo. `restore` defaults to putting each file
  // back into the very folder it left, below the folder searched.
  void StartUndo(RestoreFunction restore = {});
  // A header click: the direction and column change at once; the rows are
  // sorted on a worker when there are many (while a search runs there are
  // none yet, and the search sorts by the column at its end). Ignored during
  // a removal pass, which keeps the rows where they are.
  void ColumnClick(int column);
  // Ends the running job soon: a search lists what it found so far, a
  // removal pass stops after the current file.
  void Stop();
  // Ends the running job without listing anything: the window is closing.
  void Abandon();

  // Lists up to this many rows are sorted at once on the window's thread;
  // it takes less time than handing them over.
  static constexpr std::size_t kSortInPlaceBelow = 50'000;

 signals:
  void jobStarted(quillfen::JobController::Job job);
  void searchProgress(const quillfen::SearchProgress& progress);
  void removalProgress(const quillfen::RemovalProgress& progress);
  // The job is over and its outcome is in the list.
  void jobFinished(quillfen::JobController::Job job);
  // A removal pass ended at a file that could not be removed.
  void removalFailed(const quillfen::RemovalFailure& failure);
  // A search failed and listed nothing; `reason` says why. Sent once, after jobFinished.
  void searchFailed(const std::string& reason);
  // An undo left `count` files in the trash; `first` names one and says why.
  void undoFailed(std::size_t count, const quillfen::RemovalFailure& first);

 private:
  // The worker's way back: calls queued under a lock that any thread may
  // take, and run on the window's thread a few dozen times a second. (Qt's
  // own queued calls would do the same, but hand the data over in a way
  // ThreadSanitizer cannot follow.)
  void Post(std::function<void()> call);
  void TakeMail();
  static constexpr std::chrono::milliseconds kMailEvery{15};

  void Begin(Job job);
  void End(Job job);
  void Launch(std::function<void()> work);
  // The progress of a removal pass or an undo, as `job` reports it from its worker.
  std::function<void(const RemovalProgress&)> ThrottledProgress(Job job);
  void JoinWorker();
  void StartSort(int order);
  void SearchDone(std::shared_ptr<SearchOutcome> outcome);
  void RemovalDone(std::shared_ptr<RemovalOutcome> outcome);
  void UndoDone(std::shared_ptr<UndoOutcome> outcome);
  // Sorts the list in its present order again: at once when small, else on a worker, ending `job`.
  void SortAgainAndEnd(Job job, int order);
  void SortDone(std::shared_ptr<SortedCopy> sorted);

  ResultList list_;
  LiveSearchOptions options_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> abandon_{false};
  std::thread worker_;
  std::mutex mailLock_;
  std::vector<std::function<void()>> mail_;
  QTimer mailTimer_;
  Job running_ = Job::None;
  SearchSummary lastSearch_;
  // Where the list's rows were found: what a removal pass checks them against.
  std::string searchedFolder_;
  std::optional<FileIdentity> searchedIdentity_;
  std::vector<RemovalItem> removalItems_;
  bool removalRecycles_ = false;
  // The files the last trash pass moved, in the order moved: what an undo puts back.
  std::vector<TrashedRow> lastTrashPass_;
  // The files the running undo was given (moved out of lastTrashPass_).
  std::vector<TrashedRow> undoRows_;
  PassSummary lastPass_;
  bool sorting_ = false;  // the worker is sorting the list for the running job
  // A header click during a sort: the order its own sort must use afterwards.
  std::optional<int> sortAgain_;
  std::optional<RemovalFailure> failure_;  // told once the job is over
  std::size_t undoFailures_ = 0;           // with failure_, after an undo
};

}  // namespace quillfen
