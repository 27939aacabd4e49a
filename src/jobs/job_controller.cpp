#include "jobs/job_controller.h"

#include "core/debug_check.h"
#include "core/trash_pass_record.h"
#include "platform/removal_reasons.h"

namespace quillfen {

JobController::JobController(QObject* parent, SortFunction sort, BeforeListStep beforeStep,
                             WorkerMailbox::ThreadStart startThread)
    : QObject(parent), sort_(std::move(sort)), beforeStep_(std::move(beforeStep)), mailbox_(startThread) {}

bool JobController::ReserveWorker(Job job) {
  std::optional<std::string> failure = mailbox_.Reserve();
  if (!failure) return true;
  emit jobNotStarted(job, *failure);
  return false;
}

// The mailbox, declared last, abandons the worker and waits for it first.
JobController::~JobController() = default;

template <typename Change>
void JobController::ChangeList(Change change) {
  // No worker reads the rows as they change.
  QUILLFEN_ASSERT(mailbox_.OnOwningThread() && !mailbox_.Running());
  emit listAboutToChange();
  change(list_);
  emit listChanged();
}

template <typename Change>
bool JobController::ChangeSelection(Change change) {
  QUILLFEN_ASSERT(mailbox_.OnOwningThread());
  if (!SelectionOpen()) return false;  // a removal pass's worker reads it
  change();
  return true;
}

void JobController::CheckState() const {
  QUILLFEN_ASSERT(mailbox_.OnOwningThread());
  QUILLFEN_ASSERT((phase_ == Phase::Idle) == (ending_.job == Job::None));
  QUILLFEN_ASSERT(phase_ != Phase::Idle || !mailbox_.Running());
  QUILLFEN_ASSERT(!queuedSort_ || phase_ == Phase::Sorting);
  QUILLFEN_ASSERT(phase_ != Phase::Searching || ending_.job == Job::Search);
  QUILLFEN_ASSERT(phase_ != Phase::Removing || ending_.job == Job::Removal);
  QUILLFEN_ASSERT(phase_ != Phase::Undoing || ending_.job == Job::Undo);
  QUILLFEN_ASSERT(Noting() || replay_.empty());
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

void JobController::Stop() {
  if (Busy()) mailbox_.Stop();
}

void JobController::Abandon() { mailbox_.Abandon(); }

void JobController::SetSubdirectories(bool on) { options_.subfolders = on; }

void JobController::SetBuiltInTicked(std::size_t mask, bool ticked) {
  if (mask < options_.builtInTicked.size()) options_.builtInTicked[mask] = ticked;
}

bool JobController::SetSelected(std::size_t first, std::size_t last, bool selected) {
  return ChangeSelection([&] {
    list_.SetSelectedRange(first, last, selected);
    if (Noting()) replay_.NoteRange(first, last, selected, list_.size());
  });
}

bool JobController::SelectAll() {
  return ChangeSelection([&] {
    list_.SelectAll();
    if (Noting()) replay_.NoteAll(true);
  });
}

bool JobController::SelectNone() {
  return ChangeSelection([&] {
    list_.SelectNone();
    if (Noting()) replay_.NoteAll(false);
  });
}

bool JobController::RestoreSelection(const RowSelection::Saved& saved) {
  return ChangeSelection([&] {
    // A row at a time over the saved rows: only while a sort or an undo runs.
    if (Noting()) replay_.NoteRestore(list_.Selection(), saved);
    list_.RestoreSelection(saved);
  });
}

std::function<void(const RemovalProgress&)> JobController::ProgressIn(Phase phase) {
  return mailbox_.Throttled([this, phase](const RemovalProgress& done) {
    if (phase_ == phase) emit removalProgress(done);
  });
}

void JobController::StartSearch(SearchRequest request, SearchFunction search) {
  if (Busy() || !ReserveWorker(Job::Search)) return;
  ChangeList([this](ResultList& list) {
    freeing_.Free(list.Clear());
    list.SetSortDirection(1);
  });
  lastSearch_ = {};
  lastPass_ = {};
  freeing_.Free(std::exchange(lastTrashPass_, {}));  // the undo is offered until the next search
  savedPassOffered_ = false;                         // (a record stays for the next run)
  searchedFolder_ = request.startFolder;
  searchedIdentity_.reset();
  if (!search) search = [](auto&&... args) { return RunSearch(args...); };
  Begin(Job::Search, Phase::Searching);
  const auto progress = [this](const SearchProgress& progress) {
    mailbox_.Post([this, progress] {
      if (phase_ == Phase::Searching) emit searchProgress(progress);
    });
  };
  mailbox_.Run(
      [this, request = std::move(request), search = std::move(search), progress] {
        return ListSearch(
            [&] { return search(request, options_, mailbox_.stopFlag(), mailbox_.abandonFlag(), progress); });
      },
      [this](std::shared_ptr<SearchListing> listing) { SearchDone(std::move(listing)); });
}

void JobController::SearchDone(std::shared_ptr<SearchListing> listing) {
  SearchOutcome& outcome = listing->outcome;
  lastSearch_ = {outcome.foldersRead, outcome.unreadable,   outcome.firstUnreadable, outcome.firstUnreadableError,
                 outcome.stopped,     outcome.startInTrash, outcome.failure,         outcome.foldersUncounted};
  if (outcome.startOpened) searchedIdentity_ = outcome.startIdentity;
  // A failed search may have missed any part of the tree: its rows, if it
  // kept any, are not listed as though they were all there is.
  if (outcome.failure) {
    freeing_.Free(std::move(listing));
    End();
    return;
  }
  ChangeList([&](ResultList& list) { freeing_.Free(list.Adopt(std::move(outcome.rows), std::move(listing->none))); });
  // A header click after the search read its column: sort again, ascending.
  if (outcome.sortedBy != list_.SortColumn() && !list_.empty()) {
    FinishWithSort(false);
    return;
  }
  End();
}

void JobController::StartRemoval(bool recycle, PassRemover remover) {
  if (Busy()) return;
  if (!remover.remove && searchedIdentity_) {
    remover = ListedFileRemoval(searchedFolder_, *searchedIdentity_, stateFolder_);
  }
  // Rows come only from a search that opened its folder; without one there is nothing to check them against.
  if (!remover.remove || !ReserveWorker(Job::Removal)) return;
  // The pass works on the selection as it stands: it is held until the pass
  // ends, and the rows stay where they are (sorts wait).
  const RemovalSize total = SelectedRemovalSize(list_);  // files inside folder rows count
  passTotal_ = {total.files, total.bytes};
  removalRecycles_ = recycle;
  lastPass_ = {};
  freeing_.Free(std::exchange(lastTrashPass_, {}));  // the undo is offered until the next removal
  savedPassOffered_ = false;
  Begin(Job::Removal, Phase::Removing);
  mailbox_.Run(
      [this, recycle, remover = std::move(remover), progress = ProgressIn(Phase::Removing), record = stateFolder_,
       start = searchedFolder_, identity = searchedIdentity_.value_or(FileIdentity{})] {
        SelectedRemoval removal = RemoveSelected(list_, recycle, remover, &mailbox_.stopFlag(), progress, beforeStep_);
        removal.trashed.startFolder = start;
        removal.trashed.startIdentity = identity;
        // The record outlives the window, so it is written here, also when
        // the pass was stopped by closing it. A pass that trashed nothing
        // leaves the last record as it was.
        if (!record.empty() && !removal.trashed.rows.empty()) {
          removal.recordError = SaveTrashPass(record, removal.trashed);
        }
        return removal;
      },
      [this](std::shared_ptr<SelectedRemoval> removal) { RemovalDone(std::move(removal)); });
}

void JobController::RemovalDone(std::shared_ptr<SelectedRemoval> removal) {
  RemovalOutcome& outcome = removal->outcome;
  lastPass_ = {removalRecycles_ ? PassSummary::Kind::Trashed : PassSummary::Kind::Deleted,
               removal->removedFiles,
               removal->removedBytes,
               0,
               outcome.stopped,
               removal->removedFolders};
  lastTrashPass_ = std::move(removal->trashed);
  if (outcome.failure && !outcome.stopped) ending_.failure = std::move(outcome.failure);
  NoteRecordError(removal->recordError);
  // The list goes back to ascending order.
  FinishWithSort(false, [&](ResultList& list) { freeing_.Free(TakeRemoval(list, *removal)); });
  freeing_.Free(std::move(removal));
}

void JobController::NoteRecordError(int error) {
  // Told unless the job has a failure of its own to tell.
  if (error != 0 && !ending_.failure) {
    ending_.failure = RemovalFailure{stateFolder_, RecordFailureText(stateFolder_, error)};
  }
}

void JobController::OfferSavedTrashPass() {
  if (Busy() || !lastTrashPass_.rows.empty() || stateFolder_.empty()) return;
  const std::optional<SavedPassSummary> saved = SavedTrashPass(stateFolder_);
  savedPassOffered_ = saved.has_value();
  if (saved) lastPass_ = {PassSummary::Kind::Offered, saved->files, saved->bytes, 0, false, saved->folders};
}

void JobController::StartUndo(RestoreFunction restore) {
  if (!CanUndo()) return;
  const bool saved = lastTrashPass_.rows.empty();
  if (!restore && !saved) restore = ListedFileRestoration(lastTrashPass_.startFolder, lastTrashPass_.startIdentity);
  if (!ReserveWorker(Job::Undo)) return;
  TrashPass pass = std::exchange(lastTrashPass_, {});
  savedPassOffered_ = false;
  passTotal_ = saved ? std::pair{lastPass_.files, lastPass_.bytes} : std::pair{pass.rows.size(), pass.bytes};
  lastPass_ = {};
  // The worker makes the list with the rows that come back from this copy
  // of the selection; changes made meanwhile are noted and replayed.
  Begin(Job::Undo, Phase::Undoing);
  mailbox_.Run(
      [this, pass = std::move(pass), saved, selection = list_.Selection(), restore = std::move(restore),
       record = stateFolder_, progress = ProgressIn(Phase::Undoing)]() mutable {
        int readError = 0;
        if (saved) {
          // An earlier run's pass: read here, off the window's thread, as it may be long.
          std::optional<TrashPass> loaded = LoadTrashPass(record, readError);
          if (loaded) pass = std::move(*loaded);
          if (!restore) restore = ListedFileRestoration(pass.startFolder, pass.startIdentity);
        }
        UndoEnd end = UndoTrashPass(std::move(pass.rows), list_, std::move(selection), restore, &mailbox_.stopFlag(),
                                    progress, beforeStep_);
        end.untried.startFolder = std::move(pass.startFolder);
        end.untried.startIdentity = pass.startIdentity;
        // What a stop left in the trash stays on offer, after a restart too.
        if (readError != 0) {
          end.recordError = readError;
        } else if (!record.empty()) {
          end.recordError = SaveTrashPass(record, end.untried);
        }
        return end;
      },
      [this](std::shared_ptr<UndoEnd> end) { UndoDone(std::move(end)); });
}

void JobController::UndoDone(std::shared_ptr<UndoEnd> end) {
  UndoOutcome& outcome = end->outcome;
  const std::size_t restored = outcome.restored.size();
  const TrashedCounts back = CountTrashed(end->rows, &outcome.restored);
  lastPass_ = {PassSummary::Kind::Restored, back.files, end->restoredBytes, outcome.failed, outcome.stopped,
               back.folders};
  if (outcome.failed > 0 && outcome.firstFailure) {
    ending_.failure = std::move(outcome.firstFailure);
    ending_.undoFailures = outcome.failed;
  }
  NoteRecordError(end->recordError);
  // An earlier run's rows come back into a list no search has filled: they
  // are checked against the folder they were listed under from now on.
  if (restored > 0 && !searchedIdentity_) {
    searchedFolder_ = end->untried.startFolder;
    searchedIdentity_ = end->untried.startIdentity;
  }
  lastTrashPass_ = std::move(end->untried);
  if (restored == 0) {
    replay_.Clear();
    End();
  } else {
    // The rows that came back take their places in the list's present order.
    FinishWithSort(list_.SortedDescending(), [&](ResultList& list) { freeing_.Free(TakeUndo(list, *end, replay_)); });
  }
  freeing_.Free(std::move(end));
}

void JobController::FinishWithSort(bool descending, const std::function<void(ResultList&)>& change) {
  bool sorted = false;
  // Unchanged and long, the list is not touched until its sort is over.
  if (change || list_.size() < kSortInPlaceBelow) {
    ChangeList([&](ResultList& list) {
      if (change) change(list);
      sorted = list.size() < kSortInPlaceBelow;
      if (sorted) list.Sort(descending);
    });
  }
  if (sorted) {
    End();
    return;
  }
  StartSort(descending);
}

void JobController::ColumnClick(SortColumn column) {
  QUILLFEN_ASSERT(mailbox_.OnOwningThread());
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
  replay_.Clear();
  CheckState();
  if (std::optional<std::string> failure = mailbox_.Reserve()) {
    ending_.sortFailure = std::move(failure);  // the rows keep their order
    End();
    return;
  }
  // The worker carries the selection as it is now (a copy of one bit per
  // row and three numbers per 64 rows); changes made meanwhile are noted
  // and replayed at the end.
  mailbox_.Run(
      [this, rows = &list_.Rows(), selection = list_.Selection(), column = list_.SortColumn(), descending,
       ranked = list_.Ranked()] { return SortWithSelection(sort_, *rows, column, descending, ranked, selection); },
      [this](std::shared_ptr<SortEnd> sorted) { SortDone(std::move(sorted)); });
}

void JobController::SortDone(std::shared_ptr<SortEnd> sorted) {
  if (sorted->failure) {
    ending_.sortFailure = std::move(sorted->failure);  // the rows keep their order
    replay_.Clear();
  } else {
    ChangeList([&](ResultList& list) { freeing_.Free(TakeSort(list, *sorted, replay_)); });
  }
  freeing_.Free(std::move(sorted));  // the old places of the rows, among others
  if (queuedSort_) {
    StartSort(*queuedSort_);
    return;
  }
  End();
}

}  // namespace quillfen
