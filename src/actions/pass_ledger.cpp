/*
 * Carries the undo on offer and the last summary from one job to the next. A removal or an undo
 * begins by taking the offer out and clearing the summary, and its end sets both from the result.
 * The end calls move the trashed, left or untried pass out of that result, so the caller must not
 * use that part afterwards.
 */
#include "actions/pass_ledger.h"

#include <utility>

#include "core/trash_pass_record.h"

namespace quillfen {

UndoOffer PassLedger::SearchBegins(std::string folder) {
  searchedFolder_ = std::move(folder);
  searchedIdentity_.reset();
  last_ = {};
  // A plain move would leave offer_ still holding its old alternative, emptied.
  return std::exchange(offer_, NothingToUndo{});
}

PassPlace PassLedger::Place() const {
  return {.searchedFolder = searchedFolder_,
          .searchedIdentity = searchedIdentity_.value_or(FileIdentity{}),
          .stateFolder = stateFolder_};
}

UndoOffer PassLedger::RemovalBegins() {
  last_ = {};
  return std::exchange(offer_, NothingToUndo{});
}

void PassLedger::RemovalEnds(SelectedRemoval& removal, bool recycle) {
  last_ = SummaryOf(removal, recycle);
  offer_ = OfferOf(std::move(removal.trashed));
}

void PassLedger::OfferRecorded() {
  if (std::holds_alternative<ThisRunsPass>(offer_) || stateFolder_.empty()) return;
  offer_ = OfferOf(SavedTrashPass(stateFolder_));
}

const TrashPass* PassLedger::ThisRunsOffer() const {
  const auto* ours = std::get_if<ThisRunsPass>(&offer_);
  return ours != nullptr ? &ours->pass : nullptr;
}

TakenUndo PassLedger::UndoBegins() {
  last_ = {};
  return TakeOffer(offer_);
}

void PassLedger::EmptyingEnds(EmptyingRun& run) {
  last_ = SummaryOf(run);
  offer_ = OfferOf(std::move(run.left));
}

void PassLedger::UndoEnds(UndoRun& run) {
  last_ = SummaryOf(run);
  // A folder that a search has opened is kept. The copy must come before run.untried is moved from
  // below.
  if (!run.outcome.restored.empty() && !searchedIdentity_) {
    searchedFolder_ = run.untried.startFolder;
    searchedIdentity_ = run.untried.startIdentity;
  }
  offer_ = OfferOf(std::move(run.untried));
}

}  // namespace quillfen
