#include "platform/undo_journal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/undo_journal_text.h"
#include "recycle_fixture.h"

namespace quillfen {
namespace {

using UndoJournalTest = RecycleFixture;

std::vector<LeftUndo> Left(const std::string& folder) {
  std::vector<LeftUndo> left;
  FinishLeftUndos(folder, [&](const LeftUndo& undo) {
    left.push_back(undo);
    return true;
  });
  return left;
}

// A running undo's journal is left alone, and gone once the undo ends; one a
// killed undo left is handed over with what it named, then removed.
TEST_F(UndoJournalTest, AKilledUndosJournalIsFinishedAndARunningOnesIsNot) {
  const std::string folder = start_.substr(0, start_.size() - 1);
  const std::string name = UndoJournalName(0x1234);
  {
    std::unique_ptr<UndoJournal> journal;
    ASSERT_EQ(UndoJournal::Open(folder, 0x1234, journal), 0);
    ASSERT_EQ(journal->Note("C:/$Recycle.Bin/S-1", "$R1.o"), 0);
    EXPECT_TRUE(Left(folder).empty());
    EXPECT_TRUE(Exists(name));
  }
  EXPECT_FALSE(Exists(name));

  MakeFile(name, UndoJournalHeader(0x1234) + UndoJournalItem("C:/$Recycle.Bin/S-1", "$R 2.o") + "U cut");
  MakeFile("undo-not-a-journal.journal", "x");
  const std::vector<LeftUndo> left = Left(folder);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].record, 0x1234u);
  EXPECT_EQ(left[0].noted, (std::set<std::pair<std::string, std::string>>{{"C:/$Recycle.Bin/S-1", "$R 2.o"}}));
  EXPECT_FALSE(Exists(name));
  EXPECT_TRUE(Exists("undo-not-a-journal.journal"));  // not a journal's name: not ours to remove
}

}  // namespace
}  // namespace quillfen
