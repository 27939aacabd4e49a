/*
 * Holds the sentences shown before and after a removal pass to their exact wording. Most tests
 * fill in a summary or a size by hand and compare the whole text. One goes the longer way: it
 * builds a result list, selects it all, takes the question from its size, runs a pass and words
 * the outcome, so that both sentences must give the same counts.
 */
#include "actions/pass_texts.h"

#include <gtest/gtest.h>

#include "../core/list_fixture.h"
#include "actions/removal_run.h"
#include "core/selected_removal.h"

namespace quillfen {
namespace {

TEST(PassSummaryText, SaysWhatEachPassDid) {
  using Kind = PassSummary::Kind;
  // A summary left at its defaults gives no sentence. Sizes are divided by 1024 and rounded to one
  // decimal, so 5100 bytes (4.98 KB) reads 5.0 KB. Parts with a zero count are left out, and the
  // stop note comes last.
  const struct {
    PassSummary pass;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{.kind = Kind::Trashed, .files = 2, .bytes = 5100, .stopped = true},
       "已將 2 個檔案（5.0 KB）丟到資源回收筒（已停止）"},
      {{.kind = Kind::Emptied, .files = 3, .bytes = 5100, .folders = 1, .leftAlone = 2, .leftInTrash = 1},
       "已從資源回收筒永久刪除 3 個檔案與 1 個資料夾（5.0 KB），2 個項目已不在資源回收筒中或已換成別的項目，未變更，"
       "1 個項目無法刪除，仍留在資源回收筒中"},
      {{.kind = Kind::Deleted, .files = 40, .bytes = 5100, .folders = 2},
       "已永久刪除 40 個檔案與 2 個資料夾（5.0 KB）"},
      {{.kind = Kind::Restored, .files = 7, .bytes = 5100, .notRestored = 1, .folders = 1},
       "已復原 7 個檔案與 1 個資料夾（5.0 KB），1 個檔案無法復原，仍留在資源回收筒中"},
      {{.kind = Kind::Restored, .files = 2, .bytes = 5, .notRestored = 3, .stopped = true},
       "已復原 2 個檔案（5 B），3 個檔案無法復原，仍留在資源回收筒中（已停止）"},
      {{.kind = Kind::Offered, .files = 9, .bytes = 5100, .folders = 2},
       "上次丟到資源回收筒的 9 個檔案與 2 個資料夾（5.0 KB）可以復原"},
  };
  for (const auto& c : cases) EXPECT_EQ(PassSummaryText(c.pass), c.expected);
}

// The question before a permanent pass and the pass's outcome count a
// folder row alike: the files inside it, and itself with the folders inside it.
TEST(DeleteQuestion, CountsAsThePassOutcomeDoes) {
  ResultRows rows = testing::MakeRows({{.path = "/r/a", .bytes = 1}, {.path = "/r/f/", .bytes = 100}});
  // The folder row counts for its 7 files and for 3 + 1 folders; with the file row that makes 8
  // files, 4 folders and 1 + 100 bytes.
  rows.folders.Add(rows.rows[1].path, {.bytes = 100, .files = 7, .folders = 3, .holdsMount = false});
  rows.folders.Seal();
  ResultList list;
  // Moves the rows away, so the folder's contents have to be added before this.
  list.Adopt(std::move(rows));
  list.SelectAll();
  const std::string question = DeleteQuestion(SelectedRemovalSize(list));
  EXPECT_EQ(question, "確定要永久刪除 8 個檔案與 4 個資料夾（101 B），可釋放 0 B 嗎？此動作無法復原。");
  // This remover does nothing and reports no error, so both rows count as removed. The false asks
  // for a permanent pass and must match the one given to SummaryOf.
  const SelectedRemoval pass =
      RunRemoval(list, false, [](const RemovalItem&, bool) { return RemovalResult{}; }, {}, {});
  EXPECT_EQ(PassSummaryText(SummaryOf(pass, false)), "已永久刪除 8 個檔案與 4 個資料夾（101 B）");
  EXPECT_EQ(DeleteQuestion({.files = 3, .folders = 0, .bytes = 2048}),
            "確定要永久刪除 3 個檔案（2.0 KB），可釋放 0 B 嗎？此動作無法復原。");
  // What it frees is its own figure: the blocks, not the bytes.
  EXPECT_EQ(DeleteQuestion({.files = 3, .folders = 0, .bytes = 2048, .disk = 12288, .freed = 8192}),
            "確定要永久刪除 3 個檔案（2.0 KB），可釋放 8.0 KB 嗎？此動作無法復原。");
}

TEST(StillHeldNote, FollowsATrashPassThatMovedAnything) {
  using Kind = PassSummary::Kind;
  EXPECT_EQ(StillHeldNote({.kind = Kind::Trashed, .files = 2}), "（仍佔用磁碟空間，直到清空資源回收筒）");
  EXPECT_EQ(StillHeldNote({.kind = Kind::Trashed, .folders = 1}), "（仍佔用磁碟空間，直到清空資源回收筒）");
  // Stopped before anything moved, so there is nothing in the trash to warn about.
  EXPECT_EQ(StillHeldNote({.kind = Kind::Trashed, .stopped = true}), "");
  EXPECT_EQ(StillHeldNote({.kind = Kind::Deleted, .files = 2}), "");
}

// Only a permanent pass that measured the space says what it freed; a
// gain eaten by other writers meanwhile reads as what it is.
TEST(FreeSpaceGainNote, SaysWhatAPermanentPassWasMeasuredToFree) {
  using Kind = PassSummary::Kind;
  EXPECT_EQ(FreeSpaceGainNote({.kind = Kind::Deleted, .files = 2, .freeSpaceGain = 1024 * 1024}),
            "（磁碟可用空間增加 1.0 MB）");
  // A measured gain of zero is still told; only an unset one, as in the last Deleted case, gives
  // no note.
  EXPECT_EQ(FreeSpaceGainNote({.kind = Kind::Deleted, .files = 2, .freeSpaceGain = 0}), "（磁碟可用空間增加 0 B）");
  EXPECT_EQ(FreeSpaceGainNote({.kind = Kind::Deleted, .files = 2, .freeSpaceGain = -2048}),
            "（磁碟可用空間減少 2.0 KB：期間另有寫入）");
  EXPECT_EQ(FreeSpaceGainNote({.kind = Kind::Deleted, .files = 2}), "");
  EXPECT_EQ(FreeSpaceGainNote({.kind = Kind::Trashed, .files = 2, .freeSpaceGain = 4096}), "");
}

TEST(EmptyQuestion, NamesTheItemsAndTheirBytes) {
  // The row count of 2 does not show in the sentence, which counts files and folders.
  EXPECT_EQ(EmptyQuestion({.rows = 2, .files = 5, .folders = 1, .bytes = 2048}),
            "確定要從資源回收筒永久刪除上次丟入的 5 個檔案與 1 個資料夾（2.0 KB）嗎？此動作無法復原。");
}

}  // namespace
}  // namespace quillfen
