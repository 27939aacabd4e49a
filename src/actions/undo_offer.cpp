/*
 * Turns a finished pass or a saved record's counts into one offer state, answers questions about
 * it without changing it, and hands its contents over once, which resets it to nothing.
 */
#include "actions/undo_offer.h"

#include "core/debug_check.h"

namespace quillfen {

bool Offers(const UndoOffer& offer) { return !std::holds_alternative<NothingToUndo>(offer); }

UndoOffer OfferOf(TrashPass pass) {
  // Dropping a pass without rows here lets Offers judge by the variant's alternative alone, never
  // looking inside.
  if (pass.rows.empty()) return NothingToUndo{};
  return ThisRunsPass{.pass = std::move(pass)};
}

UndoOffer OfferOf(const std::optional<SavedPassSummary>& saved) {
  if (!saved) return NothingToUndo{};
  return RecordedPass{.saved = *saved};
}

std::optional<PassSummary> OfferedSummary(const UndoOffer& offer) {
  if (const auto* recorded = std::get_if<RecordedPass>(&offer)) return SummaryOf(recorded->saved);
  return std::nullopt;
}

SavedPassSummary OfferedCounts(const UndoOffer& offer) {
  // With nothing on offer, the std::get below would throw std::bad_variant_access.
  QUILLFEN_ASSERT(Offers(offer));
  if (const auto* recorded = std::get_if<RecordedPass>(&offer)) return recorded->saved;
  const TrashPass& pass = std::get<ThisRunsPass>(offer).pass;
  const TrashedCounts counts = CountTrashed(pass.rows);
  return {.rows = pass.rows.size(), .files = counts.files, .folders = counts.folders, .bytes = pass.bytes};
}

TakenUndo TakeOffer(UndoOffer& offer) {
  QUILLFEN_ASSERT(Offers(offer));
  TakenUndo taken;
  if (auto* recorded = std::get_if<RecordedPass>(&offer)) {
    taken.files = recorded->saved.files;
    taken.bytes = recorded->saved.bytes;
  } else if (auto* ours = std::get_if<ThisRunsPass>(&offer)) {
    // Both figures are read before the move below, which may leave the pass without its rows.
    taken.files = ours->pass.rows.size();
    taken.bytes = ours->pass.bytes;
    taken.pass = std::move(ours->pass);
  }
  // Must come last: this assignment destroys the alternative that the pointers above refer to.
  offer = NothingToUndo{};
  return taken;
}

}  // namespace quillfen
