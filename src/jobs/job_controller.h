#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/pass_ledger.h"
#include "actions/pass_summary.h"
#include "actions/removal_run.h"
#include "core/freeing_thread.h"
#include "core/list_step.h"
#include "core/removal_pass.h"
#include "core/result_list.h"
#include "core/search_listing.h"
#include "core/search_run.h"
#include "core/selected_removal.h"
#include "core/undo_pass.h"
#include "jobs/selection_replay.h"
#include "jobs/sort_job.h"
#include "jobs/undo_job.h"
#include "jobs/worker_mailbox.h"

namespace quillfen {

// What a search job runs: RunSearch with the walk's own settings, unless a
// test hands in another.
using SearchFunction = std::function<SearchOutcome(const SearchRequest& request, const LiveSearchOptions& options,
                                                   const std::atomic<bool>& stop, const std::atomic<bool>& abandon,
                                                   const std::function<void(const SearchProgress&)>& progress)>;

// Owns the result list and runs one job at a time on a worker thread: a
// search, a removal pass, an undo or a sort of a large list. The window asks;
// the controller tells it, on the window's thread, how a job goes and when it
// ends. A stop request ends the running job early, keeping what it did.
//
// The list changes only on the window's thread, in whole steps, each between
// listAboutToChange and listChanged: a view resets once per step. The window
// reads the list and changes only its selection, through SetSelected and its
// kin, which refuse while a removal pass works on the selected rows.
//
// Every member function runs on the thread that made the controller (the
// window's), which debug builds check; the workers reach it only through
// the mailbox.
class JobController : public QObject {
  Q_OBJECT

 public:
  // The jobs the window is told of: each jobStarted is followed by one
  // jobFinished of the same job. A job's own sort (after a removal pass, an
  // undo, or a search whose column a header click changed) belongs to it.
  enum class Job { None, Search, Removal, Undo, Sort, Emptying };
  // What the controller is doing at this moment.
  enum class Phase { Idle, Searching, Removing, Undoing, Sorting, Emptying };

  // `sort` orders a large list on a worker; `beforeStep` is called on a
  // worker before each step that grows with the list (a test throws
  // std::bad_alloc from it to reach what running out of memory there does);
  // `startThread` starts the workers (a test hands in one that fails).
  explicit JobController(QObject* parent = nullptr, SortFunction sort = SortCopy, BeforeListStep beforeStep = {},
                         WorkerMailbox::ThreadStart startThread = nullptr);
  // Abandons a running job and waits for its thread, which a stop ends quickly.
  ~JobController() override;

  const ResultList& list() const { return list_; }
  // What the whole list comes to (its ResultList::Count), counted once each
  // time the list changes: the totals read it on every selection change,
  // and counting a list with folder rows or files with several links walks
  // those rows.
  const RowCount& ListCount() const { return listCount_; }

  // The check boxes a running search reads, mirrored here by the window as
  // they change.
  void SetSubdirectories(bool on) { options_.subfolders = on; }
  void SetBuiltInTicked(std::size_t mask, bool ticked) {
    if (mask < options_.builtInTicked.size()) options_.builtInTicked[mask] = ticked;
  }

  // The selection: whether it may change now, and the ways to change it.
  // Each returns false, changing nothing, while a removal pass (or its own
  // sort) holds the selected rows.
  bool SelectionOpen() const { return ending_.job != Job::Removal; }
  bool SetSelected(std::size_t first, std::size_t last, bool selected);  // rows [first, last)
  bool SelectAll() { return SelectEvery(true); }
  bool SelectNone() { return SelectEvery(false); }
  // Puts back rows saved from list().Selection() (RowSelection::Save), as a
  // view does when it takes back a change it made: the saved blocks, not the list.
  bool RestoreSelection(const RowSelection::Saved& saved);

  Phase phase() const { return phase_; }
  // The job the window was told started and is not yet told finished.
  Job running() const { return ending_.job; }
  bool Busy() const { return phase_ != Phase::Idle; }
  const SearchSummary& lastSearch() const { return lastSearch_; }
  // The folder the last search (or an earlier run's undo) listed rows from; empty before any.
  std::string searchedFolder() const { return passes_.Place().searchedFolder; }
  // What the last removal pass or undo did, or, while an earlier run's pass
  // is on offer, that one.
  PassSummary lastPass() const { return passes_.Summary(); }
  // Files and bytes the running removal pass or undo was given.
  std::pair<std::size_t, std::uint64_t> RemovalTotal() const { return passTotal_; }
  // Whether the running removal pass moves files to the trash.
  bool RemovalRecycles() const { return removalRecycles_; }
  // Whether the last trash pass can be undone: it moved files and no search,
  // removal or undo has started since.
  bool CanUndo() const { return !Busy() && passes_.Offers(); }

  // Empties the list and searches. Ignored while a job runs. A search that
  // fails (out of memory, say) lists nothing and tells why: searchFailed.
  void StartSearch(SearchRequest request, SearchFunction search = {});
  // Removes the selected rows' files from the top down, all of them to the
  // trash or all for good (`recycle`, fixed for the pass). Ignored while a
  // job runs, and without `remover` when no search has opened its folder.
  // `remover` defaults to removing only what the last search listed, as it
  // listed it, with a journal in the folder SetStateFolder named.
  void StartRemoval(bool recycle, PassRemover remover = {});
  // The user's state folder: where removal passes keep their journals and
  // the last trash pass its record for an undo after a restart. Without
  // one, passes keep neither.
  void SetStateFolder(std::string folder) { passes_.SetStateFolder(std::move(folder)); }
  // Offers the undo of the trash pass an earlier run recorded in the state
  // folder, if any (lastPass() then says so), until this window searches or
  // removes. Ignored while a job runs or an undo of this run is on offer.
  void OfferSavedTrashPass();
  // Puts the files of the last trash pass back, last first; those that come
  // back return to the list as selected rows. Ignored while a job runs or
  // when there is nothing to undo. `restore` defaults to putting each file
  // back into the very folder it left, below the folder searched.
  void StartUndo(RestoreFunction restore = {});
  // What emptying the last trash pass from the trash would delete, for the
  // question asked first. Only while CanUndo().
  SavedPassSummary EmptyingCounts() const { return passes_.OfferedCounts(); }
  // Deletes for good, in the trash, exactly the items of the last trash pass
  // still there as moved there; what fails stays on offer for an undo.
  // Ignored while a job runs or when there is nothing to undo.
  void StartEmptying();
  // A header click: the direction and column change at once; the rows are
  // sorted on a worker when there are many (while a search runs there are
  // none yet, and the search sorts by the column at its end). A click during
  // a sort is sorted by once that sort is over. Ignored while a removal pass
  // or an undo runs, which keeps the rows where they are until its own sort.
  void ColumnClick(SortColumn column);
  // Ends the running job soon: a search lists what it found so far, a
  // removal pass stops after the current file.
  void Stop() {
    if (Busy()) mailbox_.Stop();
  }
  // Ends the running job without listing anything: the window is closing.
  void Abandon() { mailbox_.Abandon(); }

  // Lists up to this many rows are sorted at once on the window's thread;
  // it takes less time than handing them over.
  static constexpr std::size_t kSortInPlaceBelow = 50'000;

 signals:
  void jobStarted(quillfen::JobController::Job job);
  void searchProgress(const quillfen::SearchProgress& progress);
  void removalProgress(const quillfen::RemovalProgress& progress);
  // The list is about to change in one step, and has changed.
  void listAboutToChange();
  void listChanged();
  // The job is over and its outcome is in the list.
  void jobFinished(quillfen::JobController::Job job);
  // A removal pass ended at a file that could not be removed.
  void removalFailed(const quillfen::RemovalFailure& failure);
  // A search failed and listed nothing; `reason` says why. Sent once, after jobFinished.
  void searchFailed(const std::string& reason);
  // An undo left `count` files in the trash; `first` names one and says why.
  void undoFailed(std::size_t count, const quillfen::RemovalFailure& first);
  // A sort on a worker failed (out of memory, say): the rows kept the order
  // they had; `reason` says why. Sent once, after jobFinished.
  void sortFailed(const std::string& reason);
  // A search, a removal pass or an undo could not start (no thread could
  // be started): nothing changed, no jobStarted was sent, and the undo on
  // offer is still offered; `reason` says why.
  void jobNotStarted(quillfen::JobController::Job job, const std::string& reason);

 private:
  // How the running job ends: the job the window is told finished, and the
  // failure it is told of then, found on the way (after an undo, with the
  // number of files that stayed in the trash).
  struct Ending {
    Job job = Job::None;
    std::optional<RemovalFailure> failure = {};
    std::size_t undoFailures = 0;
    std::optional<std::string> sortFailure = {};
  };

  // What a change of the list does to it: its rows (ListCount is counted
  // again), or only their order (a sort: ListCount stays).
  enum class ListChange { Rows, Order };
  // Changes the list in one step, told to the view once.
  template <typename Change>
  void ChangeList(Change change, ListChange kind = ListChange::Rows);
  // Changes the selection as `change` does, unless a removal pass holds it.
  template <typename Change>
  bool ChangeSelection(Change change);
  bool SelectEvery(bool selected);
  // Whether selection changes are noted now, for a sort or an undo to replay.
  bool Noting() const { return phase_ == Phase::Sorting || phase_ == Phase::Undoing; }

  void Begin(Job job, Phase phase);
  // The one place every job ends: the window is told it finished, then of
  // the failure it met.
  void End();
  // Changes the list by `change` (when given) and puts it in order by its
  // column: in the same step when it then holds fewer than
  // kSortInPlaceBelow rows, else on a worker in phase Sorting. Either way the
  // running job ends once the rows are in order.
  void FinishWithSort(bool descending, const std::function<void(ResultList&)>& change = {});
  void SearchDone(std::shared_ptr<SearchListing> listing);
  void RemovalDone(std::shared_ptr<SelectedRemoval> removal);
  void UndoDone(std::shared_ptr<UndoEnd> end);
  void EmptyingDone(std::shared_ptr<EmptyingRun> run);
  // Tells that the record of the last trash pass could not be kept (errno), unless the job failed anyway.
  void NoteRecordError(int error);
  // Hands the undo that was on offer to the freeing thread.
  void Discard(UndoOffer offer) { freeing_.Free(std::move(offer)); }
  // What a removal pass or an undo heeds on its worker while the controller is in `phase`.
  PassHooks HooksIn(Phase phase);
  // Reserves the worker `job` needs; when none can start, tells the window
  // why and returns false.
  bool ReserveWorker(Job job);
  // Sorts on a worker in phase Sorting; when no worker can start, the rows
  // keep their order and the running job ends saying why, as after a sort
  // that failed.
  void StartSort(bool descending);
  void SortDone(std::shared_ptr<SortEnd> sorted);
  // Debug builds check that the state is one the controller declares, and
  // that it is the window's thread that looks.
  void CheckState() const;

  // Declared first, so that it outlives everything it may be handed.
  FreeingThread freeing_;
  // The rows, their selection and their order: changed on the window's
  // thread only, the rows only while no worker runs (ChangeList asserts
  // both). A worker reads the list only during the job that launched it: a
  // removal pass the rows and the selection, which then refuses changes
  // (ChangeSelection asserts the thread, SelectionOpen refuses); an undo or
  // a sort the rows alone, its selection a copy made before it launched.
  // Until the job's end is taken, after the worker is joined, the rows stay
  // as they are: a sort waits, a removal or an undo does not start. The
  // window's thread meanwhile only reads the list, changes the selection
  // where it may (noted in replay_ for the job's end), and changes the sort
  // column and direction (ColumnClick), which no worker reads.
  ResultList list_;
  // list_.Count() as the list stands: on the window's thread, set by
  // ChangeList after every change of the list's rows (the only place they
  // change; a sort, which only orders them, and a selection change leave it
  // as it is). Debug builds check it after each change.
  RowCount listCount_;
  // Written by the window's thread, read by a search's threads while they
  // walk: atomics, each read afresh.
  LiveSearchOptions options_;
  // Handed in at construction, then only read; called on workers.
  const SortFunction sort_;
  const BeforeListStep beforeStep_;

  // The declared state, on the window's thread only. Idle exactly when no
  // job is running (ending_.job is None), and then no worker runs;
  // queuedSort_ is set only in phase Sorting; replay_ holds changes only
  // while Noting(). CheckState asserts each, and the thread.
  Phase phase_ = Phase::Idle;
  Ending ending_;
  // A header click during a sort: whether the next sort, once this one is
  // over, is descending.
  std::optional<bool> queuedSort_;
  // The selection changes made during the running sort or undo (Noting()).
  SelectionReplay replay_;

  // What the jobs left, on the window's thread only; a worker is handed
  // copies, or (this run's pass on offer) the thing itself, moved.
  SearchSummary lastSearch_;
  bool removalRecycles_ = false;
  // The files and bytes the running removal pass or undo was given.
  std::pair<std::size_t, std::uint64_t> passTotal_;
  // Where the listed rows were found, the undo on offer (this run's last
  // trash pass, moved to the undo's worker while it runs, or an earlier
  // run's record) and what the last pass did: CanUndo and lastPass read it.
  PassLedger passes_;

  // Declared last, so that its worker, which reads the members above, is
  // waited for before any of them goes.
  WorkerMailbox mailbox_;
};

}  // namespace quillfen
