#include "actions/undo_offer.h"

#include <gtest/gtest.h>

#include "actions/trash_passes.h"

namespace quillfen {
namespace {

using testing::PassOf;

TEST(UndoOffer, APassThatMovedNothingOffersNothing) {
  EXPECT_FALSE(Offers(UndoOffer{}));
  EXPECT_FALSE(Offers(OfferOf(PassOf(0))));
  EXPECT_FALSE(Offers(OfferOf(std::optional<SavedPassSummary>{})));
  EXPECT_FALSE(OfferedSummary(UndoOffer{}).has_value());
}

// This run's pass was told by the pass itself; an earlier run's is told by
// the offer, from its record's counts.
TEST(UndoOffer, OnlyARecordedPassSpeaksForItself) {
  const UndoOffer ours = OfferOf(PassOf(2));
  EXPECT_TRUE(Offers(ours));
  EXPECT_FALSE(OfferedSummary(ours).has_value());

  const UndoOffer recorded = OfferOf(SavedPassSummary{.rows = 3, .files = 9, .folders = 1, .bytes = 12});
  EXPECT_TRUE(Offers(recorded));
  const std::optional<PassSummary> summary = OfferedSummary(recorded);
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->kind, PassSummary::Kind::Offered);
  EXPECT_EQ(summary->files, 9u);
  EXPECT_EQ(summary->folders, 1u);
  EXPECT_EQ(summary->bytes, 12u);
}

TEST(UndoOffer, AnUndoTakesTheOffer) {
  UndoOffer ours = OfferOf(PassOf(2));
  const TakenUndo taken = TakeOffer(ours);
  EXPECT_FALSE(Offers(ours));
  ASSERT_TRUE(taken.pass.has_value());
  EXPECT_EQ(taken.pass->rows.size(), 2u);
  EXPECT_EQ(taken.pass->startFolder, "/r/");
  EXPECT_EQ(taken.files, 2u);
  EXPECT_EQ(taken.bytes, 20u);

  // An earlier run's pass is read by the undo itself: only its counts go.
  UndoOffer recorded = OfferOf(SavedPassSummary{.rows = 3, .files = 9, .folders = 1, .bytes = 12});
  const TakenUndo read = TakeOffer(recorded);
  EXPECT_FALSE(Offers(recorded));
  EXPECT_FALSE(read.pass.has_value());
  EXPECT_EQ(read.files, 9u);
  EXPECT_EQ(read.bytes, 12u);
}

}  // namespace
}  // namespace quillfen
