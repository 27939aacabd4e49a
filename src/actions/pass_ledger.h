#pragma once

#include <optional>
#include <string>

#include "actions/pass_summary.h"
#include "actions/removal_run.h"
#include "actions/trash_emptying.h"
#include "actions/undo_offer.h"
#include "core/selected_removal.h"
#include "platform/file_identity.h"

namespace quillfen {

// The bookkeeping a front end keeps between its jobs: where the listed rows
// were found, the undo on offer, and what the last pass or undo did. It
// belongs to one thread (the window's); a pass is handed a copy of its
// place, an undo this run's pass itself, moved.
class PassLedger {
 public:
  // The user's state folder: journals and the last trash pass's record.
  void SetStateFolder(std::string folder) { stateFolder_ = std::move(folder); }
  const std::string& StateFolder() const { return stateFolder_; }

  // A search of `folder` begins: the undo on offer goes (handed back, to be
  // freed where it costs nothing; a record stays for the next run), and so
  // does what the last pass did.
  [[nodiscard]] UndoOffer SearchBegins(std::string folder);
  // The search opened its folder, found as `identity`.
  void SearchOpened(const FileIdentity& identity) { searchedIdentity_ = identity; }
  // Whether there is a folder to check the listed rows against: a search
  // opened it, or an undo put an earlier run's rows back from below it.
  bool Placed() const { return searchedIdentity_.has_value(); }
  PassPlace Place() const;

  // A removal pass begins: the undo on offer goes, handed back.
  [[nodiscard]] UndoOffer RemovalBegins();
  // It ended: what it moved to the trash is offered.
  void RemovalEnds(SelectedRemoval& removal, bool recycle);

  // At a start: an earlier run's record in the state folder is offered,
  // unless this run has a pass of its own on offer.
  void OfferRecorded();
  bool Offers() const { return quillfen::Offers(offer_); }
  // This run's pass on offer, if that is what is offered.
  const TrashPass* ThisRunsOffer() const;
  // An undo begins: it takes the offer. Only while Offers().
  TakenUndo UndoBegins();
  // It ended: what it left in the trash to try again (untried after a
  // stop, or failed for a cause that may be mended) is offered; rows an
  // earlier run listed, back in a list no search filled, are checked
  // against their folder from now on.
  void UndoEnds(UndoRun& run);

  // What emptying the pass on offer from the trash would delete. Only while Offers().
  SavedPassSummary OfferedCounts() const { return quillfen::OfferedCounts(offer_); }
  // An emptying ended: what it left in the trash stays on offer.
  void EmptyingEnds(EmptyingRun& run);

  // What the last pass or undo did, or the earlier run's pass on offer.
  PassSummary Summary() const { return OfferedSummary(offer_).value_or(last_); }

 private:
  std::string searchedFolder_;
  std::optional<FileIdentity> searchedIdentity_;
  std::string stateFolder_;
  UndoOffer offer_;
  PassSummary last_;
};

}  // namespace quillfen
