#include "actions/trash_emptying.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "actions/pass_texts.h"
#include "core/search_listing.h"
#include "core/trash_pass_record.h"
#include "scoped_variable.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::Exists;
using testing::ScopedVariable;
using testing::TempTree;
using testing::WriteBytes;

// A tree searched for "*.obj" and "build/", every row trashed into a trash of
// its own, with the pass's record in a state folder.
class TrashEmptyingRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.File("a.obj", 3);
    tree_.File("sub/b.obj", 4);
    tree_.File("build/c.o", 5);
    tree_.File("keep.txt", 1);
    const SearchRequest request{.startFolder = tree_.root(), .custom = true, .customText = "*.obj;build/"};
    const LiveSearchOptions live;
    const std::atomic<bool> no{false};
    SearchListing listing = ListSearch([&] { return RunSearch(request, live, no, no, {}); });
    ASSERT_TRUE(listing.outcome.startOpened);
    const PassPlace place{.searchedFolder = tree_.root(),
                          .searchedIdentity = listing.outcome.startIdentity,
                          .stateFolder = state_};
    list_.Adopt(std::move(listing.outcome.rows), std::move(listing.none));
    list_.SelectAll();
    const SelectedRemoval pass = RunRemoval(list_, true, {}, place, {});
    ASSERT_FALSE(pass.outcome.failure.has_value());
    ASSERT_EQ(pass.trashed.rows.size(), 3u);
    trashed_ = pass.trashed;
  }

  std::string Files() const { return data_.Path("share/Trash/files/"); }
  std::string Info() const { return data_.Path("share/Trash/info/"); }
  std::size_t Entries(const std::string& folder) const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  TempTree tree_;
  TempTree data_;
  ScopedVariable dataHome_{"XDG_DATA_HOME", data_.Path("share")};
  std::string state_ = data_.Path("state/quillfen");
  ResultList list_;
  TrashPass trashed_;
};

TEST_F(TrashEmptyingRunTest, EmptiesThePassFromItsRecordAndTheRecordGoes) {
  // Another program's item in the same trash stays.
  WriteBytes(Files() + "theirs.txt", "theirs");
  WriteBytes(Info() + "theirs.txt.trashinfo", "[Trash Info]\n");

  const EmptyingRun run = RunEmptying(std::nullopt, state_, {});
  EXPECT_FALSE(run.nothing);
  EXPECT_EQ(run.files, 3u);
  EXPECT_EQ(run.folders, 1u);
  EXPECT_EQ(run.bytes, 12u);
  EXPECT_EQ(run.failed, 0u);
  EXPECT_TRUE(run.left.rows.empty());
  EXPECT_EQ(run.writeError, 0);
  EXPECT_EQ(Entries(Files()), 1u);
  EXPECT_EQ(Entries(Info()), 1u);
  EXPECT_TRUE(Exists(Files() + "theirs.txt"));
  EXPECT_FALSE(SavedTrashPass(state_).has_value());
  EXPECT_EQ(PassSummaryText(SummaryOf(run)), "已從資源回收筒永久刪除 3 個檔案與 1 個資料夾（12 B）");

  EXPECT_TRUE(RunEmptying(std::nullopt, state_, {}).nothing);
}

// An item replaced by another program under our name is counted as left
// alone, and the record keeps nothing of it.
TEST_F(TrashEmptyingRunTest, AnItemReplacedInTheTrashIsLeftAlone) {
  const std::string name = trashed_.rows.front().placement->trashName;
  fs::remove_all(Files() + name);
  WriteBytes(Files() + name, "another program's");

  const EmptyingRun run = RunEmptying(std::nullopt, state_, {});
  EXPECT_EQ(run.leftAlone, 1u);
  EXPECT_EQ(testing::ReadBytes(Files() + name), "another program's");
  EXPECT_TRUE(Exists(Info() + name + ".trashinfo"));
  EXPECT_FALSE(SavedTrashPass(state_).has_value());
}

// A stop before the first item leaves the whole pass on record, to undo.
TEST_F(TrashEmptyingRunTest, AStopLeavesTheRestOnRecord) {
  const std::atomic<bool> stop{true};
  const EmptyingRun run = RunEmptying(std::nullopt, state_, {.stop = &stop});
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.files, 0u);
  EXPECT_EQ(run.left.rows.size(), 3u);
  const std::optional<SavedPassSummary> saved = SavedTrashPass(state_);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->rows, 3u);
  EXPECT_EQ(Entries(Files()), 3u);
}

// A kill midway: the mark is still there and the record names an item
// already gone; the next start's tidy drops it and keeps the others.
TEST_F(TrashEmptyingRunTest, AKilledEmptyingIsTidiedAtTheNextStart) {
  WriteBytes(state_ + "/emptying-last-pass", "");
  const std::string gone = trashed_.rows.front().placement->trashName;
  fs::remove_all(Files() + gone);
  fs::remove(Info() + gone + ".trashinfo");

  EXPECT_EQ(TidyEmptiedRecord(state_), 0);
  const std::optional<SavedPassSummary> saved = SavedTrashPass(state_);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->rows, 2u);
  EXPECT_FALSE(Exists(state_ + "/emptying-last-pass"));

  // Without the mark the record is not read at all.
  fs::remove_all(Files());
  EXPECT_EQ(TidyEmptiedRecord(state_), 0);
  EXPECT_EQ(SavedTrashPass(state_)->rows, 2u);
}

}  // namespace
}  // namespace quillfen
