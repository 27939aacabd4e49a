#include "actions/removal_run.h"
#include "actions/removal_texts.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "actions/pass_summary.h"
#include "actions/pass_texts.h"
#include "core/search_listing.h"
#include "core/trash_pass_record.h"
#include "../platform/private_mounts.h"
#include "scoped_variable.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::Identity;
using testing::ScopedVariable;
using testing::TempTree;

// A tree searched for "*.obj" with every row selected, a trash of its own
// and a state folder: what a pass runs on in either front end.
class RemovalRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.File("a.obj", 3);
    tree_.File("sub/b.obj", 4);
    tree_.File("sub/c.obj", 5);
    tree_.File("keep.txt", 1);
  }

  // Searches the tree and selects every row found.
  void Search() {
    const SearchRequest request{.startFolder = tree_.root(), .custom = true, .customText = "*.obj"};
    const LiveSearchOptions live;
    const std::atomic<bool> no{false};
    SearchListing listing = ListSearch([&] { return RunSearch(request, live, no, no, {}); });
    ASSERT_TRUE(listing.outcome.startOpened);
    place_ = {.searchedFolder = tree_.root(), .searchedIdentity = listing.outcome.startIdentity, .stateFolder = state_};
    list_.Clear();
    list_.Adopt(std::move(listing.outcome.rows), std::move(listing.none));
    list_.SelectAll();
  }

  SelectedRemoval Trash() { return RunRemoval(list_, true, {}, place_, {}); }

  TempTree tree_;
  TempTree data_;
  ScopedVariable dataHome_{"XDG_DATA_HOME", data_.Path("share")};
  std::string state_ = data_.Path("state/quillfen");
  PassPlace place_;
  ResultList list_;
};

TEST_F(RemovalRunTest, ATrashPassRecordsWhatItMovedAndWhereItWasListed) {
  Search();
  const SelectedRemoval pass = Trash();
  EXPECT_FALSE(pass.outcome.failure.has_value());
  EXPECT_EQ(pass.recordError, 0);
  EXPECT_FALSE(std::filesystem::exists(tree_.Path("sub/b.obj")));
  EXPECT_EQ(pass.trashed.startFolder, tree_.root());
  EXPECT_EQ(pass.trashed.startIdentity, place_.searchedIdentity);

  int error = 0;
  const std::optional<TrashPass> recorded = LoadTrashPass(state_, error);
  ASSERT_TRUE(recorded.has_value()) << error;
  EXPECT_EQ(recorded->rows.size(), 3u);
  EXPECT_EQ(recorded->bytes, 12u);
  EXPECT_EQ(recorded->startFolder, tree_.root());
  EXPECT_EQ(recorded->startIdentity, place_.searchedIdentity);
  const PassSummary summary = SummaryOf(pass, true);
  EXPECT_EQ(summary.kind, PassSummary::Kind::Trashed);
  EXPECT_EQ(summary.files, 3u);
  EXPECT_EQ(summary.bytes, 12u);
}

// The record is replaced only by a pass that moved something to the trash.
TEST_F(RemovalRunTest, APassThatTrashedNothingLeavesTheLastRecord) {
  Search();
  list_.SetSelectedRange(1, list_.size(), false);  // the first row alone
  ASSERT_EQ(Trash().recordError, 0);
  ASSERT_EQ(SavedTrashPass(state_)->rows, 1u);

  Search();
  const SelectedRemoval refused = RunRemoval(
      list_, true, [](const RemovalItem&, bool) { return RemovalResult{.error = ErrorOf(RemovalAction::kTrash, "refused", EACCES)}; }, place_, {});
  EXPECT_TRUE(refused.outcome.failure.has_value());
  const SelectedRemoval deleted = RunRemoval(list_, false, {}, place_, {});
  EXPECT_EQ(deleted.removed, 2u);
  EXPECT_EQ(SummaryOf(deleted, false).kind, PassSummary::Kind::Deleted);
  EXPECT_EQ(SavedTrashPass(state_)->rows, 1u);
}

TEST_F(RemovalRunTest, WithoutAStateFolderNoRecordIsKept) {
  Search();
  place_.stateFolder.clear();
  const SelectedRemoval pass = Trash();
  EXPECT_EQ(pass.removed, 3u);
  EXPECT_EQ(pass.recordError, 0);
  EXPECT_FALSE(std::filesystem::exists(state_));
  EXPECT_EQ(pass.trashed.rows.size(), 3u);  // still what this run can undo
}

TEST_F(RemovalRunTest, ARecordThatCannotBeWrittenIsToldWithItsErrno) {
  data_.Folder("state/quillfen/last-trash-pass/held");  // no record can be renamed over a full folder
  Search();
  const SelectedRemoval pass = Trash();
  EXPECT_EQ(pass.removed, 3u);  // the files went all the same
  EXPECT_NE(pass.recordError, 0);
}

// A stop leaves the files not yet tried (the first ones: an undo goes last
// first) in the trash and on record; the next undo, of that record as an
// earlier run's, puts them back and uses the record up.
TEST_F(RemovalRunTest, AnUndoStoppedMidwayLeavesTheRestOnRecord) {
  Search();
  const FileIdentity a = Identity(tree_.Path("a.obj"));
  SelectedRemoval pass = Trash();
  ASSERT_EQ(pass.recordError, 0);

  std::atomic<bool> stop{false};
  std::size_t tried = 0;
  const UndoRun first = RunUndo(std::move(pass.trashed), state_, {}, {.stop = &stop},
                                [&](RestoreFunction restore) -> RestoreFunction {
                                  return [&, restore = std::move(restore)](const TrashedRow& row) {
                                    stop = ++tried == 1;
                                    return restore(row);
                                  };
                                });
  EXPECT_FALSE(first.nothing);
  EXPECT_TRUE(first.outcome.stopped);
  EXPECT_EQ(first.outcome.restored.size(), 1u);
  EXPECT_EQ(first.restoredBytes, 5u);  // sub/c.obj, the last one trashed
  EXPECT_TRUE(std::filesystem::exists(tree_.Path("sub/c.obj")));
  EXPECT_EQ(first.untried.rows.size(), 2u);
  EXPECT_EQ(first.untried.startFolder, tree_.root());
  EXPECT_EQ(first.writeError, 0);
  ASSERT_EQ(SavedTrashPass(state_)->rows, 2u);
  const PassSummary summary = SummaryOf(first);
  EXPECT_EQ(summary.kind, PassSummary::Kind::Restored);
  EXPECT_EQ(summary.files, 1u);
  EXPECT_TRUE(summary.stopped);

  const UndoRun second = RunUndo(std::nullopt, state_, {}, {});
  EXPECT_EQ(second.readError, 0);
  EXPECT_EQ(second.outcome.restored.size(), 2u);
  EXPECT_FALSE(second.outcome.stopped);
  EXPECT_EQ(Identity(tree_.Path("a.obj")), a);
  EXPECT_TRUE(std::filesystem::exists(tree_.Path("sub/b.obj")));
  EXPECT_FALSE(SavedTrashPass(state_).has_value());
  EXPECT_TRUE(second.untried.rows.empty());
}

TEST_F(RemovalRunTest, AnUndoWithoutARecordOrOfAnUnreadableOneTriesNothing) {
  bool called = false;
  const RestoreFunction restore = [&](const TrashedRow&) {
    called = true;
    return RemovalResult{};
  };
  const UndoRun none = RunUndo(std::nullopt, state_, restore, {});
  EXPECT_TRUE(none.nothing);
  EXPECT_EQ(none.readError, 0);

  data_.Folder("state/quillfen");
  { std::ofstream(state_ + "/last-trash-pass") << "not a record\n"; }
  const UndoRun unreadable = RunUndo(std::nullopt, state_, restore, {});
  EXPECT_NE(unreadable.readError, 0);
  EXPECT_FALSE(unreadable.nothing);
  EXPECT_FALSE(called);
  EXPECT_TRUE(std::filesystem::exists(state_ + "/last-trash-pass"));  // left for a later look
}

// A restore that throws (out of memory) ends the undo as a stop does: the
// rows not tried stay offered.
TEST_F(RemovalRunTest, ARestoreThatThrowsEndsTheUndoAsAStop) {
  TrashPass pass;
  for (const char* path : {"/r/a", "/r/b", "/r/c"}) {
    pass.rows.push_back(TrashedRow{.path = path, .facts = {.bytes = 1}});
  }
  pass.bytes = 3;
  pass.startFolder = "/r/";
  int calls = 0;
  const UndoRun run = RunUndo(std::move(pass), {}, [&](const TrashedRow&) -> RemovalResult {
    if (++calls == 2) throw std::bad_alloc();
    return {};
  }, {});
  EXPECT_TRUE(run.outcome.stopped);
  EXPECT_EQ(run.outcome.restored.size(), 1u);
  EXPECT_EQ(run.outcome.failed, 1u);
  ASSERT_TRUE(run.cutShort.has_value());
  EXPECT_FALSE(run.cutShort->empty());
  ASSERT_TRUE(run.outcome.firstFailure.has_value());
  EXPECT_EQ(RemovalFailureText(*run.outcome.firstFailure), *run.cutShort);
  ASSERT_EQ(run.untried.rows.size(), 1u);
  EXPECT_EQ(run.untried.rows[0].path, "/r/a");
  EXPECT_EQ(run.untried.startFolder, "/r/");
}

// A permanent pass measures what the file systems of its rows gained, to
// within a block per file of what it was said to free; a trash pass frees
// nothing yet and measures nothing. On a tmpfs of the test's own, which
// nothing else writes to meanwhile.
TEST(RemovalRunFreeSpace, APermanentPassMeasuresWhatItFreed) {
  if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
  TempTree tree;
  TempTree data;
  ScopedVariable dataHome{"XDG_DATA_HOME", data.Path("share")};
  tree.Folder("fs");
  const std::string root = tree.Path("fs");
  if (::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=64m") != 0) GTEST_SKIP() << "cannot mount: " << errno;
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) {
    std::filesystem::create_directories(root + "/d" + std::to_string(i % 4));
    std::ofstream(root + "/d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".obj", std::ios::binary)
        << std::string(20'000 + 997 * i, 'x');
  }
  for (const bool recycle : {true, false}) {
    SCOPED_TRACE(recycle ? "trash" : "for good");
    const SearchRequest request{.startFolder = root + "/", .custom = true, .customText = "*.obj"};
    const LiveSearchOptions live;
    const std::atomic<bool> no{false};
    SearchListing listing = ListSearch([&] { return RunSearch(request, live, no, no, {}); });
    ResultList list;
    list.Adopt(std::move(listing.outcome.rows), std::move(listing.none));
    list.SelectAll();
    const RemovalSize said = SelectedRemovalSize(list);
    const PassPlace place{.searchedFolder = root + "/",
                          .searchedIdentity = listing.outcome.startIdentity,
                          .stateFolder = data.Path("state")};
    const SelectedRemoval pass = RunRemoval(list, recycle, {}, place, {.measureFreeSpace = true});
    ASSERT_FALSE(pass.outcome.failure.has_value());
    const PassSummary summary = SummaryOf(pass, recycle);
    if (recycle) {
      // Space in the trash is freed only when the trash is emptied: nothing
      // is measured, nor said.
      EXPECT_FALSE(pass.freeSpaceGain.has_value());
      EXPECT_EQ(FreeSpaceGainNote(summary), "");
      RunUndo(std::nullopt, data.Path("state"), {}, {});
      continue;
    }
    ASSERT_TRUE(pass.freeSpaceGain.has_value());
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(root.c_str(), &fs), 0);
    const std::int64_t slack = static_cast<std::int64_t>(kFiles * fs.f_frsize);
    EXPECT_GE(*pass.freeSpaceGain + slack, static_cast<std::int64_t>(said.freed));
    EXPECT_LE(*pass.freeSpaceGain, static_cast<std::int64_t>(said.freed) + slack);
    EXPECT_TRUE(FreeSpaceGainNote(summary).starts_with("（磁碟可用空間增加 "));
  }
  ::umount2(root.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace quillfen
