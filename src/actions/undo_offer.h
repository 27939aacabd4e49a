#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "actions/pass_summary.h"
#include "core/trash_pass_record.h"
#include "core/undo_pass.h"

namespace quillfen {

// What 復原 would put back, as one state: nothing; a trash pass of this run,
// held whole; or an earlier run's pass, known by its record's counts alone
// until an undo reads the record.
struct NothingToUndo {};
struct ThisRunsPass {
  TrashPass pass;  // never without rows
};
struct RecordedPass {
  SavedPassSummary saved;
};
using UndoOffer = std::variant<NothingToUndo, ThisRunsPass, RecordedPass>;

// Whether an undo is on offer.
bool Offers(const UndoOffer& offer);

// After a trash pass, or an undo that did not put everything back: the
// files it left in the trash to try again are offered; one that left none
// offers nothing.
UndoOffer OfferOf(TrashPass pass);
// At a start: the earlier run's recorded pass, if there is one.
UndoOffer OfferOf(const std::optional<SavedPassSummary>& saved);

// What the summary line says of an offer: only a recorded pass speaks for
// itself (this run's was told by the pass that made it).
std::optional<PassSummary> OfferedSummary(const UndoOffer& offer);

// What the offer holds, counted as its record counts it: for the question
// asked before it is emptied from the trash. Only while Offers(offer).
SavedPassSummary OfferedCounts(const UndoOffer& offer);

// What an undo taken from an offer works on: this run's pass, or none (the
// record is read on the undo's thread); and the files and bytes it was given.
struct TakenUndo {
  std::optional<TrashPass> pass;
  std::size_t files = 0;
  std::uint64_t bytes = 0;
};
// Takes the offer for an undo, leaving nothing on offer. Only while Offers(offer).
TakenUndo TakeOffer(UndoOffer& offer);

}  // namespace quillfen
