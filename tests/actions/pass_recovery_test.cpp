// Passes and undos cut short, finished by the next start: a killed trash
// pass becomes the last one and is undone whole; a killed undo leaves no
// file to name and no info file; an undo never touches a newer pass's
// record; a failed undo can be tried again.
#include "actions/pass_recovery.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "actions/removal_run.h"
#include "core/search_listing.h"
#include "core/trash_pass_record.h"
#include "kill_at_gate.h"
#include "platform/user_trash.h"
#include "scoped_variable.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using testing::Exists;
using testing::Identity;
using testing::KillAtGate;
using testing::NamesIn;
using testing::ReadBytes;
using testing::ScopedVariable;
using testing::TempTree;
using testing::WriteBytes;

// Three files and a folder row ("build/"), all selected, a trash of their
// own and a state folder.
class PassRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.File("a.obj", 3);
    tree_.File("build/x/y", 2);
    tree_.File("sub/b.obj", 4);
    tree_.File("sub/c.obj", 5);
    Search();
  }

  void Search() {
    const SearchRequest request{.startFolder = tree_.root(), .custom = true, .customText = "*.obj;build/"};
    const LiveSearchOptions live;
    const std::atomic<bool> no{false};
    SearchListing listing = ListSearch([&] { return RunSearch(request, live, no, no, {}); });
    ASSERT_TRUE(listing.outcome.startOpened);
    place_ = {.searchedFolder = tree_.root(), .searchedIdentity = listing.outcome.startIdentity, .stateFolder = state_};
    list_.Clear();
    list_.Adopt(std::move(listing.outcome.rows), std::move(listing.none));
    list_.SelectAll();
    ASSERT_EQ(list_.size(), 4u);
  }

  // A trash pass through the window's own functions; `beforeRemoval` runs
  // before each row's removal with the rows removed so far.
  SelectedRemoval Trash(const std::function<void(std::size_t)>& beforeRemoval = {}) {
    PassRemover remover = ListedFileRemoval(place_.searchedFolder, place_.searchedIdentity, state_);
    if (beforeRemoval) {
      remover.remove = [inner = std::move(remover.remove), beforeRemoval, done = std::size_t{0}](
                           const RemovalItem& item, bool recycle) mutable {
        beforeRemoval(done++);
        return inner(item, recycle);
      };
    }
    return RunRemoval(list_, true, std::move(remover), place_, {});
  }

  // The undo of the recorded pass; `afterRestore` runs after each file with
  // the row and its result.
  UndoRun Undo(const std::function<void(const TrashedRow&, const RemovalResult&)>& afterRestore = {},
               const std::atomic<bool>* stop = nullptr) {
    return RunUndo(std::nullopt, state_, {}, {.stop = stop}, [&](RestoreFunction restore) -> RestoreFunction {
      return [afterRestore, restore = std::move(restore)](const TrashedRow& row) {
        RemovalResult result = restore(row);
        if (afterRestore) afterRestore(row, result);
        return result;
      };
    });
  }

  // The record of a newer pass, which trashed one file from elsewhere.
  TrashPass NewerPass() const {
    WriteBytes(data_.Path("share/Trash/files/newer.obj"), "newer");
    const FileIdentity file = Identity(data_.Path("share/Trash/files/newer.obj"));
    TrashPass pass{.rows = {}, .bytes = 5, .startFolder = "/elsewhere/", .startIdentity = {}, .id = NewPassId()};
    pass.rows.push_back(
        TrashedRow{.path = "/elsewhere/newer.obj",
                   .facts = {.bytes = 5, .identity = file},
                   .placement = std::make_shared<TrashPlacement>(OpenTrashDirectory(data_.Path("share/Trash")),
                                                                 "newer.obj", file, FileIdentity{})});
    return pass;
  }

  std::set<std::string> TrashInfo() const {
    return fs::exists(data_.Path("share/Trash/info")) ? NamesIn(data_.Path("share/Trash/info"))
                                                      : std::set<std::string>{};
  }
  // Every listed file back as it was.
  void ExpectAllBack() const {
    EXPECT_EQ(ReadBytes(tree_.Path("a.obj"))->size(), 3u);
    EXPECT_EQ(ReadBytes(tree_.Path("build/x/y"))->size(), 2u);
    EXPECT_EQ(ReadBytes(tree_.Path("sub/b.obj"))->size(), 4u);
    EXPECT_EQ(ReadBytes(tree_.Path("sub/c.obj"))->size(), 5u);
    EXPECT_TRUE(TrashInfo().empty());
  }
  std::set<std::string> StateFiles() const { return fs::exists(state_) ? NamesIn(state_) : std::set<std::string>{}; }

  TempTree tree_;
  TempTree data_;
  ScopedVariable home_{"HOME", data_.root()};
  ScopedVariable dataHome_{"XDG_DATA_HOME", data_.Path("share")};
  std::string state_ = data_.Path("state/quillfen");
  PassPlace place_;
  ResultList list_;
};

TEST_F(PassRecoveryTest, AKilledTrashPassBecomesTheLastOneAndItsUndoPutsEverythingBack) {
  // Killed before the second row (the folder row), and before the third.
  for (const std::size_t killedAt : {1u, 2u}) {
    SCOPED_TRACE(killedAt);
    ASSERT_TRUE(KillAtGate([&](const std::function<void()>& gate) {
      Trash([&](std::size_t done) {
        if (done == killedAt) gate();
      });
    }));
    EXPECT_FALSE(SavedTrashPass(state_).has_value());  // the pass never wrote its record

    const RecoveryReport report = RecoverPasses(state_);
    EXPECT_EQ(report.passes, 1u);
    EXPECT_TRUE(report.kept.empty());
    const std::optional<SavedPassSummary> saved = SavedTrashPass(state_);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->rows, killedAt);
    EXPECT_EQ(saved->folders, killedAt == 2u ? 1u : 0u);
    EXPECT_EQ(saved->files, killedAt == 2u ? 2u : 1u);  // the folder row's file counted
    EXPECT_EQ(saved->bytes, killedAt == 2u ? 5u : 3u);

    std::size_t failures = 0;
    const UndoRun undo = Undo([&](const TrashedRow&, const RemovalResult& result) { failures += !result.ok(); });
    EXPECT_EQ(undo.outcome.restored.size(), killedAt);
    EXPECT_EQ(failures, 0u);
    ExpectAllBack();
    EXPECT_EQ(StateFiles(), std::set<std::string>{});
  }
}

// A kill between a file's move out of the trash and the removal of its info
// file leaves that info file; the next start clears it and drops the files
// that are back from the record, so the next undo has nothing to say of them.
TEST_F(PassRecoveryTest, AKilledUndoIsFinishedAtTheNextStartWithNothingToNameForFilesBack) {
  ASSERT_EQ(Trash().recordError, 0);
  ASSERT_EQ(TrashInfo().size(), 4u);
  ASSERT_TRUE(KillAtGate([&](const std::function<void()>& gate) {
    std::size_t back = 0;
    Undo([&](const TrashedRow& row, const RemovalResult& result) {
      if (!result.ok() || ++back < 2) return;
      const std::string name = row.placement->trashName;
      WriteBytes(data_.Path("share/Trash/info/" + name + ".trashinfo"), "[Trash Info]\nPath=x\n");
      gate();
    });
  }));
  EXPECT_EQ(TrashInfo().size(), 3u);  // two files' info files gone with them, one left by the kill
  EXPECT_EQ(SavedTrashPass(state_)->rows, 4u);

  RecoverPasses(state_);
  EXPECT_EQ(TrashInfo().size(), 2u);
  EXPECT_EQ(SavedTrashPass(state_)->rows, 2u);
  std::size_t failures = 0;
  const UndoRun undo = Undo([&](const TrashedRow&, const RemovalResult& result) { failures += !result.ok(); });
  EXPECT_EQ(undo.outcome.restored.size(), 2u);
  EXPECT_EQ(failures, 0u);
  ExpectAllBack();
  EXPECT_EQ(StateFiles(), std::set<std::string>{});
}

// A newer pass records itself while an undo of the older one runs: the
// undo, stopped or done, leaves the newer record as it is.
TEST_F(PassRecoveryTest, AnUndoNeverTouchesTheRecordOfANewerPass) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "done");
    fs::remove_all(state_);
    Search();
    ASSERT_EQ(Trash().recordError, 0);
    const TrashPass newer = NewerPass();
    std::atomic<bool> stop{false};
    bool saved = false;
    const UndoRun undo = Undo(
        [&](const TrashedRow&, const RemovalResult&) {
          if (saved) return;
          saved = true;
          ASSERT_EQ(SaveTrashPass(state_, newer), 0);
          stop = stopped;
        },
        &stop);
    EXPECT_EQ(undo.outcome.restored.size(), stopped ? 1u : 4u);
    EXPECT_EQ(undo.writeError, 0);
    int error = 0;
    const std::optional<TrashPass> record = LoadTrashPass(state_, error);
    ASSERT_TRUE(record.has_value()) << error;
    EXPECT_EQ(record->id, newer.id);
    ASSERT_EQ(record->rows.size(), 1u);
    EXPECT_EQ(record->rows[0].path, newer.rows[0].path);
    // What the stop left is still this run's to undo.
    EXPECT_EQ(undo.untried.rows.size(), stopped ? 3u : 0u);
  }
}

// A file whose place was taken (a file row, a folder row) stays in the
// record; once the place is free the next undo puts it back.
TEST_F(PassRecoveryTest, AFailedUndoKeepsWhatItCouldNotRestoreToTryAgain) {
  for (const std::string taken : {"sub/b.obj", "build"}) {
    SCOPED_TRACE(taken);
    fs::remove_all(state_);
    Search();
    ASSERT_EQ(Trash().recordError, 0);
    WriteBytes(tree_.Path(taken), "in the way");
    const UndoRun first = Undo();
    EXPECT_EQ(first.outcome.failed, 1u);
    EXPECT_EQ(first.outcome.restored.size(), 3u);
    ASSERT_TRUE(SavedTrashPass(state_).has_value());
    EXPECT_EQ(SavedTrashPass(state_)->rows, 1u);
    EXPECT_EQ(first.untried.rows.size(), 1u);

    fs::remove(tree_.Path(taken));
    const UndoRun second = Undo();
    EXPECT_EQ(second.outcome.failed, 0u);
    EXPECT_EQ(second.outcome.restored.size(), 1u);
    ExpectAllBack();
    EXPECT_FALSE(SavedTrashPass(state_).has_value());
  }
}

}  // namespace
}  // namespace quillfen
