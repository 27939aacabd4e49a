#include "actions/pass_ledger.h"

#include <gtest/gtest.h>

#include "actions/trash_passes.h"

#include "core/trash_pass_record.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

using testing::PassOf;

SelectedRemoval TrashedRows(std::size_t rows) {
  SelectedRemoval removal;
  removal.trashed = PassOf(rows, "/r/");
  removal.removedCount = {.files = rows, .folders = 0, .bytes = 10 * rows};
  return removal;
}

// A trash pass that moved something offers its undo until the next search
// or removal; one that moved nothing offers nothing.
TEST(PassLedger, ATrashPassIsOfferedUntilTheNextSearchOrRemoval) {
  PassLedger ledger;
  EXPECT_FALSE(ledger.Offers());
  EXPECT_FALSE(ledger.Placed());
  (void)ledger.SearchBegins("/r/");
  ledger.SearchOpened({.device = 7, .inode = 9});
  EXPECT_TRUE(ledger.Placed());
  EXPECT_EQ(ledger.Place().searchedFolder, "/r/");

  (void)ledger.RemovalBegins();
  SelectedRemoval removal = TrashedRows(2);
  ledger.RemovalEnds(removal, true);
  EXPECT_TRUE(ledger.Offers());
  ASSERT_NE(ledger.ThisRunsOffer(), nullptr);
  EXPECT_EQ(ledger.Summary().kind, PassSummary::Kind::Trashed);
  EXPECT_EQ(ledger.Summary().files, 2u);

  const UndoOffer discarded = ledger.RemovalBegins();
  EXPECT_TRUE(Offers(discarded));  // handed back to be freed elsewhere
  EXPECT_FALSE(ledger.Offers());
  EXPECT_EQ(ledger.Summary().kind, PassSummary::Kind::None);

  SelectedRemoval nothing = TrashedRows(0);
  ledger.RemovalEnds(nothing, true);
  EXPECT_FALSE(ledger.Offers());
  SelectedRemoval again = TrashedRows(1);
  ledger.RemovalEnds(again, true);
  EXPECT_TRUE(Offers(ledger.SearchBegins("/s/")));
  EXPECT_FALSE(ledger.Offers());
  EXPECT_FALSE(ledger.Placed());  // until the new search opens its folder
}

// An earlier run's record is offered at a start, never over this run's own
// pass; an undo of it that brings rows back into a list no search filled
// places them under the folder they were listed in.
TEST(PassLedger, AnEarlierRunsRecordIsOfferedAndPlacesWhatComesBack) {
  TempTree state;
  ASSERT_EQ(SaveTrashPass(state.root(), PassOf(3, "/old/")), 0);  // rows without places: counted, not restorable
  PassLedger ledger;
  ledger.OfferRecorded();
  EXPECT_FALSE(ledger.Offers());  // no state folder, no record
  ledger.SetStateFolder(state.root());
  ledger.OfferRecorded();
  ASSERT_TRUE(ledger.Offers());
  EXPECT_EQ(ledger.ThisRunsOffer(), nullptr);
  EXPECT_EQ(ledger.Summary().kind, PassSummary::Kind::Offered);
  EXPECT_EQ(ledger.Summary().files, 3u);
  EXPECT_EQ(ledger.Summary().bytes, 30u);

  const TakenUndo taken = ledger.UndoBegins();
  EXPECT_FALSE(taken.pass.has_value());  // the undo reads the record itself
  EXPECT_EQ(taken.files, 3u);
  EXPECT_FALSE(ledger.Offers());
  EXPECT_EQ(ledger.Summary().kind, PassSummary::Kind::None);

  UndoRun run;
  run.rows = PassOf(3, "/old/").rows;
  run.outcome.restored = {2};
  run.outcome.stopped = true;
  run.untried = PassOf(2, "/old/");
  ledger.UndoEnds(run);
  EXPECT_EQ(ledger.Summary().kind, PassSummary::Kind::Restored);
  EXPECT_TRUE(ledger.Summary().stopped);
  ASSERT_NE(ledger.ThisRunsOffer(), nullptr);  // what the stop left, held by this run now
  EXPECT_EQ(ledger.ThisRunsOffer()->rows.size(), 2u);
  ASSERT_TRUE(ledger.Placed());
  EXPECT_EQ(ledger.Place().searchedFolder, "/old/");
  EXPECT_EQ(ledger.Place().stateFolder, state.root());

  // This run's pass on offer is not replaced by the record.
  ledger.OfferRecorded();
  ASSERT_NE(ledger.ThisRunsOffer(), nullptr);
}

// Rows an undo brings back into a searched list keep the search's folder.
TEST(PassLedger, AnUndoKeepsTheSearchedFolder) {
  PassLedger ledger;
  (void)ledger.SearchBegins("/r/");
  ledger.SearchOpened({.device = 1, .inode = 2});
  SelectedRemoval removal = TrashedRows(1);
  ledger.RemovalEnds(removal, true);
  (void)ledger.UndoBegins();
  UndoRun run;
  run.rows = PassOf(1, "/elsewhere/").rows;
  run.outcome.restored = {0};
  run.untried.startFolder = "/elsewhere/";
  ledger.UndoEnds(run);
  EXPECT_FALSE(ledger.Offers());
  EXPECT_EQ(ledger.Place().searchedFolder, "/r/");
  EXPECT_EQ(ledger.Place().searchedIdentity, (FileIdentity{.device = 1, .inode = 2}));
}

}  // namespace
}  // namespace quillfen
