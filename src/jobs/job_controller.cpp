#include "jobs/job_controller.h"

#include "actions/removal_texts.h"
#include "core/debug_check.h"

namespace quillfen {
namespace {

[[maybe_unused]] bool SameCount(const RowCount& a, const RowCount& b) {
  return a.files == b.files && a.folders == b.folders && a.bytes == b.bytes && a.disk == b.disk && a.freed == b.freed;
}

}  // namespace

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
void JobController::ChangeList(Change change, ListChange kind) {
  // No worker reads the rows as they change.
  QUILLFEN_ASSERT(mailbox_.OnOwningThread() && !mailbox_.Running());
  emit listAboutToChange();
  change(list_);
  if (kind == ListChange::Rows) listCount_ = list_.Count();
  QUILLFEN_ASSERT(SameCount(listCount_, list_.Count()));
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
  QUILLFEN_ASSERT(phase_ != Phase::Emptying || ending_.job == Job::Emptying);
  QUILLFEN_ASSERT(Noting() || replay_.empty());
}

void JobController::Begin(Job job, Phase phase) {
  phase_ = phase;
  ending_ = Ending{.job = job};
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

bool JobController::SetSelected(std::size_t first, std::size_t last, bool selected) {
  return ChangeSelection([&] {
    list_.SetSelectedRange(first, last, selected);
    if (Noting()) replay_.NoteRange(first, last, selected, list_.size());
  });
}

bool JobController::SelectEvery(bool selected) {
  return ChangeSelection([&] {
    selected ? list_.SelectAll() : list_.SelectNone();
    if (Noting()) replay_.NoteAll(selected);
  });
}

bool JobController::RestoreSelection(const RowSelection::Saved& saved) {
  return ChangeSelection([&] {
    // A row at a time over the saved rows: only while a sort or an undo runs.
    if (Noting()) replay_.NoteRestore(list_.Selection(), saved);
    list_.RestoreSelection(saved);
  });
}

PassHooks JobController::HooksIn(Phase phase) {
  return {.stop = &mailbox_.stopFlag(),
          .progress = mailbox_.Throttled([this, phase](const RemovalProgress& done) {
            if (phase_ == phase) emit removalProgress(done);
          }),
          .beforeStep = beforeStep_,
          .keepGoing = false,
          .measureFreeSpace = phase == Phase::Removing};  // the status line says what a pass freed
}

void JobController::StartSearch(SearchRequest request, SearchFunction search) {
  if (Busy() || !ReserveWorker(Job::Search)) return;
  ChangeList([this](ResultList& list) {
    freeing_.Free(list.Clear());
    list.SetSortDirection(1);
  });
  lastSearch_ = {};
  Discard(passes_.SearchBegins(request.startFolder));  // the undo is offered until the next search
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
  lastSearch_ = outcome.summary;
  if (outcome.startOpened) passes_.SearchOpened(outcome.startIdentity);
  // A failed search may have missed any part of the tree: its rows, if it
  // kept any, are not listed as though they were all there is.
  if (outcome.summary.failure) {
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
  // Rows come only from a search that opened its folder; without one there is nothing to check them against.
  if (Busy() || (!remover.remove && !passes_.Placed()) || !ReserveWorker(Job::Removal)) return;
  // The pass works on the selection as it stands: it is held until the pass
  // ends, and the rows stay where they are (sorts wait).
  const RemovalSize total = SelectedRemovalSize(list_);  // files inside folder rows count
  passTotal_ = {total.files, total.bytes};
  removalRecycles_ = recycle;
  Discard(passes_.RemovalBegins());  // the undo is offered until the next removal
  Begin(Job::Removal, Phase::Removing);
  mailbox_.Run([this, recycle, remover = std::move(remover), place = passes_.Place(),
                hooks = HooksIn(Phase::Removing)] { return RunRemoval(list_, recycle, remover, place, hooks); },
               [this](std::shared_ptr<SelectedRemoval> removal) { RemovalDone(std::move(removal)); });
}

void JobController::RemovalDone(std::shared_ptr<SelectedRemoval> removal) {
  RemovalOutcome& outcome = removal->outcome;
  passes_.RemovalEnds(*removal, removalRecycles_);
  if (outcome.failure && !outcome.stopped) ending_.failure = std::move(outcome.failure);
  NoteRecordError(removal->recordError);
  // The list goes back to ascending order.
  FinishWithSort(false, [&](ResultList& list) { freeing_.Free(TakeRemoval(list, *removal)); });
  freeing_.Free(std::move(removal));
}

void JobController::NoteRecordError(int error) {
  // Told unless the job has a failure of its own to tell.
  if (error != 0 && !ending_.failure) {
    const std::string& folder = passes_.StateFolder();
    ending_.failure = RemovalFailure{.path = folder, .error = RecordFailureText(folder, error)};
  }
}

void JobController::OfferSavedTrashPass() {
  if (!Busy()) passes_.OfferRecorded();
}

void JobController::StartUndo(RestoreFunction restore) {
  if (!CanUndo()) return;
  if (const TrashPass* ours = passes_.ThisRunsOffer(); ours && !restore) {
    restore = ListedFileRestoration(ours->startFolder, ours->startIdentity);
  }
  if (!ReserveWorker(Job::Undo)) return;
  TakenUndo taken = passes_.UndoBegins();
  passTotal_ = {taken.files, taken.bytes};
  // The worker makes the list with the rows that come back from this copy
  // of the selection; changes made meanwhile are noted and replayed.
  Begin(Job::Undo, Phase::Undoing);
  mailbox_.Run(
      [this, pass = std::move(taken.pass), selection = list_.Selection(), restore = std::move(restore),
       record = passes_.StateFolder(), hooks = HooksIn(Phase::Undoing)]() mutable {
        return UndoTrashPass(std::move(pass), record, list_, std::move(selection), std::move(restore), hooks);
      },
      [this](std::shared_ptr<UndoEnd> end) { UndoDone(std::move(end)); });
}

void JobController::UndoDone(std::shared_ptr<UndoEnd> end) {
  UndoRun& run = end->run;
  UndoOutcome& outcome = run.outcome;
  const std::size_t restored = outcome.restored.size();
  if (outcome.failed > 0 && outcome.firstFailure) {
    ending_.failure = std::move(outcome.firstFailure);
    ending_.undoFailures = outcome.failed;
  }
  NoteRecordError(run.readError != 0 ? run.readError : run.writeError);
  passes_.UndoEnds(run);  // what it left in the trash stays on offer
  if (restored == 0) {
    replay_.Clear();
    End();
  } else {
    // The rows that came back take their places in the list's present order.
    FinishWithSort(list_.SortedDescending(), [&](ResultList& list) { freeing_.Free(TakeUndo(list, *end, replay_)); });
  }
  freeing_.Free(std::move(end));
}

void JobController::StartEmptying() {
  if (!CanUndo() || !ReserveWorker(Job::Emptying)) return;
  TakenUndo taken = passes_.UndoBegins();
  passTotal_ = {taken.files, taken.bytes};
  Begin(Job::Emptying, Phase::Emptying);
  // The worker reads nothing of the list: the pass is its own, or read from the record there.
  mailbox_.Run(
      [pass = std::move(taken.pass), record = passes_.StateFolder(), hooks = HooksIn(Phase::Emptying)]() mutable {
        return RunEmptying(std::move(pass), record, hooks);
      },
      [this](std::shared_ptr<EmptyingRun> run) { EmptyingDone(std::move(run)); });
}

void JobController::EmptyingDone(std::shared_ptr<EmptyingRun> run) {
  if (run->firstFailure && run->failed > 0) ending_.failure = std::move(run->firstFailure);
  NoteRecordError(run->readError != 0 ? run->readError : run->writeError);
  passes_.EmptyingEnds(*run);  // what it left in the trash stays on offer
  End();
  freeing_.Free(std::move(run));
}

void JobController::FinishWithSort(bool descending, const std::function<void(ResultList&)>& change) {
  bool sorted = false;
  // Unchanged and long, the list is not touched until its sort is over.
  if (change || list_.size() < kSortInPlaceBelow) {
    ChangeList(
        [&](ResultList& list) {
          if (change) change(list);
          sorted = list.size() < kSortInPlaceBelow;
          if (sorted) list.Sort(descending);
        },
        change ? ListChange::Rows : ListChange::Order);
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
    ChangeList([&](ResultList& list) { list.Sort(descending); }, ListChange::Order);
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
    ChangeList([&](ResultList& list) { freeing_.Free(TakeSort(list, *sorted, replay_)); }, ListChange::Order);
  }
  freeing_.Free(std::move(sorted));  // the old places of the rows, among others
  if (queuedSort_) {
    StartSort(*queuedSort_);
    return;
  }
  End();
}

}  // namespace quillfen
