// The undo's journal: what it holds byte for byte, and which journals a
// start hands over (a running undo's never).
#include "platform/undo_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempTree;
using testing::WriteBytes;

TEST(UndoJournal, NamesEachItemBeforeItMovesAndGoesWithTheUndo) {
  const TempTree tree;
  const std::string folder = tree.Path("state");
  std::unique_ptr<UndoJournal> journal;
  ASSERT_EQ(UndoJournal::Open(folder, 0x00ab00000000cd01u, journal), 0);
  const std::string path = folder + "/undo-00ab00000000cd01.journal";
  ASSERT_EQ(journal->Note("/home/u/.local/share/Trash", "a b.o"), 0);
  ASSERT_EQ(journal->Note("/t/.Trash-0", "x%\n"), 0);
  EXPECT_EQ(ReadBytes(path),
            "quillfen-undo-journal-1 00ab00000000cd01\n"
            "U /home/u/.local/share/Trash a%20b.o\n"
            "U /t/.Trash-0 x%25%0A\n");
  journal.reset();
  EXPECT_FALSE(Exists(path));
}

// A running undo's journal is locked and left alone; one a kill left is
// handed over (a line cut by the kill not read) and removed once finished,
// or kept for the next start when it could not be; one that is not a
// journal goes.
TEST(UndoJournal, AStartFinishesOnlyTheUndosThatEnded) {
  const TempTree tree;
  const std::string folder = tree.Path("state");
  std::unique_ptr<UndoJournal> running;
  ASSERT_EQ(UndoJournal::Open(folder, 1, running), 0);
  ASSERT_EQ(running->Note("/t", "held"), 0);
  const std::string left = folder + "/undo-0000000000000002.journal";
  const std::string damaged = folder + "/undo-0000000000000003.journal";
  WriteBytes(left, "quillfen-undo-journal-1 0000000000000002\nU /t a\nU /t b\nU /t c");
  WriteBytes(damaged, "not a journal\n");
  WriteBytes(folder + "/other", "kept");

  for (const bool finished : {false, true}) {
    SCOPED_TRACE(finished ? "finished" : "not finished");
    std::vector<LeftUndo> handed;
    FinishLeftUndos(folder, [&](const LeftUndo& undo) {
      handed.push_back(undo);
      return finished;
    });
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].record, 2u);
    EXPECT_EQ(handed[0].noted, (std::set<std::pair<std::string, std::string>>{{"/t", "a"}, {"/t", "b"}}));
    EXPECT_EQ(Exists(left), !finished);
    EXPECT_FALSE(Exists(damaged));
    EXPECT_TRUE(Exists(folder + "/undo-0000000000000001.journal"));
    EXPECT_TRUE(Exists(folder + "/other"));
  }
}

}  // namespace
}  // namespace quillfen
