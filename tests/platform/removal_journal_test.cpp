// The removal journal and its recovery, with the remover that writes it:
// passes killed at their seams, items that cannot go back, folders moved out.
#include "platform/removal_journal.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kill_at_gate.h"
#include "platform/listed_file_remover.h"
#include "platform/listed_file_restorer.h"
#include "platform/removal_recovery.h"
#include "platform/remover_seams.h"
#include "removal_errors.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::Exists;
using quillfen::testing::Identity;
using quillfen::testing::KillAtGate;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// Every name below `folder` (recursively) that a pass gives a file it moves aside.
std::vector<std::string> AsideNamesBelow(const std::string& folder) {
  // The recursive iterator throws when `folder` does not exist, so callers pass only folders that
  // are there. The prefix must stay the one the remover gives its aside names, or the checks for
  // an empty result would pass without looking at anything.
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".quillfen-removing-")) found.push_back(entry.path());
  }
  return found;
}

std::vector<std::string> Journals(const std::string& folder) {
  // A folder that was never made counts as holding no journals. The result has file names and not
  // paths, and takes in whatever lies there, so a half-made journal would show up too.
  std::vector<std::string> found;
  if (!fs::exists(folder)) return found;
  for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename());
  return found;
}

// Each case runs in both modes, with the trash in a home of its own.
class RemovalJournalTest : public ::testing::TestWithParam<bool> {
 protected:
  // The two variables are set before a test builds a remover, so that its trash lands below home_
  // and not in the real home. A forked child inherits them. The journals' folder is handed over as
  // a path instead, to both UseJournal and RecoverRemovals.
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    tree_.Folder("start");
    start_ = tree_.Path("start/");
    journals_ = home_.Path("state/quillfen");
  }

  // True stands for a pass to the trash, false for one that deletes for good.
  bool recycle() const { return GetParam(); }
  std::string Trash(const std::string& part) const { return home_.Path("data/Trash/" + part); }
  // A pass for good may never make the trash, so a missing info folder reads as an empty set and
  // both modes can share one check.
  std::set<std::string> TrashInfo() const {
    return fs::exists(Trash("info")) ? NamesIn(Trash("info")) : std::set<std::string>{};
  }

  // A remover with a journal, told of `paths` in order, the bytes of the
  // i-th listed as 10 + i.
  ListedFileRemover JournaledRemover(const std::vector<std::string>& paths, RemoverSeams seams = {}) const {
    // The remover gets its journal before it announces, and it announces the whole list as one
    // group. Tests then call Remove in the same order as `paths`, since a removal that is not the
    // announced one is refused.
    ListedFileRemover remover(start_, Identity(start_), std::move(seams));
    remover.UseJournal(journals_);
    std::vector<ListedFile> files;
    for (const std::string& path : paths) {
      // The size is read before the push, so the first file is listed with 10 bytes and the second
      // with 11, whatever they really hold. The identity is read here as well, so the paths must
      // exist by now and a later swap is seen as a mismatch.
      files.push_back(ListedFile{.path = path, .facts = {.bytes = 10 + files.size(), .identity = Identity(path)}});
    }
    // EXPECT and not ASSERT, because an ASSERT can return only from a function without a result.
    const RemovalResult announced = remover.Announce(files, recycle());
    EXPECT_TRUE(announced.ok()) << announced.error;
    return remover;
  }

  TempTree home_;
  TempTree tree_;
  std::string start_;
  std::string journals_;
};

// The generator names the two instances in the test output, where gtest would otherwise number
// them 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothModes, RemovalJournalTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ToTheTrash" : "ForGood"; });

// A forked child runs the pass over three files and stops for good at a seam of the second. The
// parent waits for it, kills it and runs the recovery itself, as the next start would. The child
// shares the file system but not the memory, so what the parent learns of the pass comes from the
// disk.
TEST_P(RemovalJournalTest, APassKilledAtASeamIsFinishedAtTheNextStartAndLeavesNothingBehind) {
  enum class Seam { kBeforeLastStep, kAfterLastStep };
  struct Case {
    Seam seam;
    int signal;
    const char* name;
  };
  for (const Case c : {Case{Seam::kBeforeLastStep, SIGKILL, "kill before the last step"},
                       Case{Seam::kAfterLastStep, SIGKILL, "kill after the last step"},
                       Case{Seam::kAfterLastStep, SIGTERM, "SIGTERM after the last step"}}) {
    SCOPED_TRACE(c.name);
    // The start folder and the trash are built anew for each case. The journals' folder needs no
    // clearing, since the case before has checked that it was left empty; the count of one journal
    // below relies on that.
    fs::remove_all(start_);
    fs::remove_all(home_.Path("data"));
    // One file for each state a kill can find: the first is fully removed, the second is at the
    // seam, the third has not been reached. So the first must stay gone and the third must stay,
    // in all cases.
    const std::vector<std::string> paths = {start_ + "a/one.obj", start_ + "a/two.obj", start_ + "b/three.obj"};
    for (const std::string& path : paths) {
      fs::create_directories(fs::path(path).parent_path());
      WriteBytes(path, path);
    }
    // Read before the fork, while the file is still at its place. A rename keeps the inode, so
    // this can tell later whether the file in the trash is this very one.
    const FileIdentity two = Identity(paths[1]);

    // The pipe is the child's signal that it stands at the seam. Without it the parent could kill
    // too early, and the case would test some other moment.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not run back into the test framework. It ends by the signal or by ::_exit,
    // which runs no destructors, so the copies of the temporary trees it got with the fork clean
    // nothing up under the parent.
    if (child == 0) {
      // The pass, stopped for good at the second file's seam.
      ::signal(SIGTERM, SIG_DFL);
      // One byte tells the parent, then the child waits. The loop is there because pause() returns
      // after a handled signal, and the pass must not go on from the seam.
      const auto stopHere = [&] {
        if (::write(ready[1], "x", 1) != 1) ::_exit(3);
        for (;;) ::pause();
      };
      // The seams are called for the first file too, so they compare this index and let file 0 by.
      // They hold it by reference and see it grow in the loop below.
      int file = 0;
      // Makes the callback for one seam. `seam` is copied into the inner lambda, because the
      // parameter is gone once atSeam returns; the rest is captured by reference and outlives the
      // remover.
      const auto atSeam = [&](Seam seam) {
        return [&, seam] {
          if (file == 1 && seam == c.seam) stopHere();
        };
      };
      ListedFileRemover remover = JournaledRemover(
          paths, {.beforeLastStep = atSeam(Seam::kBeforeLastStep), .afterLastStep = atSeam(Seam::kAfterLastStep)});
      for (; file < 3; ++file) remover.Remove(paths[file], Identity(paths[file]), recycle());
      ::_exit(4);
    }
    char byte = 0;
    // Blocks until the child has written its byte, so from here on the second file is at the seam.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(::kill(child, c.signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The kill must leave the journal behind, for it is all the recovery has to go by.
    ASSERT_EQ(Journals(journals_).size(), 1u);
    // In a pass for good, the file still exists after the last step, under an aside name. Checking
    // that first gives the later check, that no aside name is left, something to prove.
    if (c.seam == Seam::kAfterLastStep && !recycle()) {
      ASSERT_EQ(AsideNamesBelow(start_).size(), 1u);
    }

    // Run in the parent without a callback for records. Even so a trash pass must be finished and
    // its journal dropped.
    const RecoveryReport report = RecoverRemovals(journals_);
    EXPECT_EQ(report.passes, 1u);
    EXPECT_TRUE(report.kept.empty());
    EXPECT_TRUE(report.unreachable.empty());
    EXPECT_TRUE(Journals(journals_).empty());
    EXPECT_TRUE(AsideNamesBelow(start_).empty());
    EXPECT_FALSE(Exists(paths[0]));
    EXPECT_TRUE(Exists(paths[2]));
    // The file at the seam: untouched before the last step; after it, where
    // its pass was sending it.
    const bool moved = c.seam == Seam::kAfterLastStep;
    // After the last step the path is free in both modes: the file is in the trash, or the
    // recovery has deleted it from under its aside name.
    EXPECT_EQ(Exists(paths[1]), !moved);
    if (recycle()) {
      // Killed before the last step, the second file never reached the trash, so an info file for
      // it would describe nothing. The recovery must leave only one.obj.trashinfo, and must not
      // take that one away as well.
      const std::set<std::string> info = TrashInfo();
      EXPECT_EQ(info, moved ? (std::set<std::string>{"one.obj.trashinfo", "two.obj.trashinfo"})
                            : (std::set<std::string>{"one.obj.trashinfo"}));
      if (moved) {
        // The trashed item has the inode of the listed file, so it was moved there and not copied.
        EXPECT_EQ(Identity(Trash("files/two.obj")), two);
      }
    }
  }
}

// The same kill with a folder as the second item, listed with a slash at its end. The third case
// puts a stranger under the name, which the recovery can tell from the listed folder only by
// identity.
TEST_P(RemovalJournalTest, AFolderRowKilledAtASeamIsLeftWhereItsPassWasSendingIt) {
  if (!recycle()) GTEST_SKIP() << "a folder row killed mid-deletion: folder_tree_removal_test";
  enum class Seam { kBeforeLastStep, kAfterLastStep };
  struct Case {
    Seam seam;
    bool swapped;  // another folder took the listed one's place just before the move
    const char* name;
  };
  for (const Case c :
       {Case{Seam::kBeforeLastStep, false, "before the move"}, Case{Seam::kAfterLastStep, false, "after the move"},
        Case{Seam::kAfterLastStep, true, "after moving a folder swapped in"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(start_);
    fs::remove_all(home_.Path("data"));
    // The swapped case moves the listed folder here. A full folder left over from an earlier round
    // would make that rename fail.
    fs::remove_all(tree_.Path("moved"));
    fs::create_directories(start_ + "a");
    WriteBytes(start_ + "a/one.obj", "one");
    fs::create_directories(start_ + "build/sub");
    WriteBytes(start_ + "build/sub/x.o", "x");
    const std::vector<std::string> paths = {start_ + "a/one.obj", start_ + "build/"};
    // Taken before the child can swap the folder. It is the identity given to Remove, and later
    // the one that the folder in the trash has to show.
    const FileIdentity build = Identity(start_ + "build");

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const auto stopHere = [&] {
        if (::write(ready[1], "x", 1) != 1) ::_exit(3);
        for (;;) ::pause();
      };
      // Stays 0 while the plain file is removed and becomes 1 for the folder, so that neither the
      // swap nor the stop happens during the first removal.
      int item = 0;  // the seams of the folder row alone
      ListedFileRemover remover = JournaledRemover(paths, {.beforeLastStep =
                                                               [&] {
                                                                 if (item == 0) return;
                                                                 // The listed folder goes away whole and a new one
                                                                 // with another file takes its name. The pass then
                                                                 // moves the new one and is killed before it can undo
                                                                 // that, which leaves the undoing to the recovery.
                                                                 if (c.swapped) {
                                                                   fs::rename(start_ + "build", tree_.Path("moved"));
                                                                   fs::create_directory(start_ + "build");
                                                                   WriteBytes(start_ + "build/newcomer", "new");
                                                                 }
                                                                 if (c.seam == Seam::kBeforeLastStep) stopHere();
                                                               },
                                                           .afterLastStep =
                                                               [&] {
                                                                 if (item == 1 && c.seam == Seam::kAfterLastStep) {
                                                                   stopHere();
                                                                 }
                                                               }});
      remover.Remove(paths[0], Identity(paths[0]), true);
      item = 1;
      remover.Remove(paths[1], build, true, 1);
      ::_exit(4);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Here the recovery has to choose between leaving the folder in the trash, putting it back and
    // dropping an info file whose item never came. It must do so without reporting anything as
    // kept.
    const RecoveryReport report = RecoverRemovals(journals_);
    EXPECT_EQ(report.passes, 1u);
    EXPECT_TRUE(report.kept.empty());
    EXPECT_TRUE(Journals(journals_).empty());
    EXPECT_FALSE(Exists(paths[0]));
    if (c.swapped) {
      // The folder swapped in is not the listed one: back at its place, nothing left in the trash.
      EXPECT_EQ(ReadBytes(start_ + "build/newcomer"), "new");
      // The info file made for `build` has to go along with the stranger's return. The one of the
      // first file stays, as that removal was finished.
      EXPECT_EQ(TrashInfo(), std::set<std::string>{"one.obj.trashinfo"});
      EXPECT_EQ(ReadBytes(tree_.Path("moved/sub/x.o")), "x");
    } else if (c.seam == Seam::kAfterLastStep) {
      // The listed folder reached the trash whole, and stays there with its info file.
      EXPECT_FALSE(Exists(start_ + "build"));
      EXPECT_EQ(Identity(Trash("files/build")), build);
      EXPECT_EQ(ReadBytes(Trash("files/build/sub/x.o")), "x");
      EXPECT_EQ(TrashInfo(), (std::set<std::string>{"build.trashinfo", "one.obj.trashinfo"}));
    } else {
      // Nothing was moved before the kill, so the folder stands untouched with its contents, and
      // the info file already prepared for it is gone.
      EXPECT_EQ(ReadBytes(start_ + "build/sub/x.o"), "x");
      EXPECT_EQ(TrashInfo(), std::set<std::string>{"one.obj.trashinfo"});
    }
  }
}

// Follows an item that was moved by mistake and finds its old place taken: first the remover's own
// answer, then a recovery that still can't put it back, then one that can. Three contents tell the
// files apart: "listed" is the original, "newcomer" the one moved, "taker" the one in the way.
TEST_P(RemovalJournalTest, AnUnlistedItemThatCannotGoBackIsNamedAndKeptUntilItIsBack) {
  const std::string listed = start_ + "a/x.obj";
  fs::create_directories(start_ + "a");
  WriteBytes(listed, "listed");
  // Read before the swap, so that Remove is given the original's identity while another file lies
  // at the path.
  const FileIdentity identity = Identity(listed);
  std::string where;
  {
    // Swapped just before the move, and the name taken again just after it.
    ListedFileRemover remover = JournaledRemover({listed}, {.beforeLastStep =
                                                                [&] {
                                                                  // The original leaves and "newcomer" takes its name,
                                                                  // so that is what the pass moves. The other seam
                                                                  // then writes "taker" to the freed name, and the
                                                                  // move can't be undone without overwriting it.
                                                                  fs::rename(listed, tree_.Path("moved-away"));
                                                                  WriteBytes(listed, "newcomer");
                                                                },
                                                            .afterLastStep = [&] { WriteBytes(listed, "taker"); }});
    const RemovalResult result = remover.Remove(listed, identity, recycle());
    // The item stays where the last step had put it: in the trash, or for good under an aside name
    // in the searched folder. For the second the name is looked up, and there must be exactly one.
    if (recycle()) {
      where = Trash("files/x.obj");
    } else {
      const std::vector<std::string> aside = AsideNamesBelow(start_);
      ASSERT_EQ(aside.size(), 1u);
      where = aside[0];
    }
    EXPECT_EQ(ReadBytes(where), "newcomer");
    // The expected error carries the place in keptAs beside the listed path, so that both can be
    // told to the user.
    RemovalError kept = testing::Failure(testing::ActionOf(recycle()), listed, RemovalCause::kKeptAs);
    kept.keptAs = where;
    EXPECT_EQ(result.error, kept);
  }
  // The pass is over; its journal stays for the item.
  ASSERT_EQ(Journals(journals_).size(), 1u);
  // The remover went out of scope with the block above. That matters, because a recovery passes
  // over the journal of a remover that is still running, as ARunningPassesJournalIsLeftAlone
  // shows.
  RecoveryReport report = RecoverRemovals(journals_);
  ASSERT_EQ(report.kept.size(), 1u);
  EXPECT_EQ(report.kept[0].listedPath, listed);
  EXPECT_EQ(report.kept[0].wherePath, where);
  EXPECT_EQ(report.kept[0].inTrash, recycle());
  // The journal has to outlive this recovery too, or the next start would know nothing of the
  // item.
  EXPECT_EQ(Journals(journals_).size(), 1u);
  // The file that took the name is not overwritten to make room.
  EXPECT_EQ(ReadBytes(listed), "taker");

  // Once the name is free, the next start puts it back and forgets the pass.
  fs::remove(listed);
  // The same call as before now succeeds, since the name is free: "newcomer" is back at its path,
  // its info file is gone in trash mode, and the journal is dropped because nothing is left to do.
  report = RecoverRemovals(journals_);
  EXPECT_TRUE(report.kept.empty());
  EXPECT_EQ(ReadBytes(listed), "newcomer");
  EXPECT_FALSE(Exists(where));
  EXPECT_TRUE(Journals(journals_).empty());
  EXPECT_TRUE(TrashInfo().empty());
  // The original was never the pass's to move once it had left its path, and is still where the
  // seam put it.
  EXPECT_EQ(ReadBytes(tree_.Path("moved-away")), "listed");
}

// The listed file itself never changes here, only the way to it. Its identity still matches, and
// through the link its path still leads to it, so a check of the file alone would let the removal
// through.
TEST_P(RemovalJournalTest, AFolderMovedOutOfTheSearchedFolderAtTheSeamKeepsItsFiles) {
  // The folder of the file, or one above it, moves out and a link takes its place.
  for (const std::string moved : {"deep/sub", "deep"}) {
    SCOPED_TRACE(moved);
    // Removes the link of the round before along with the start folder, then the place the folder
    // had moved to, so that the next rename finds it free.
    fs::remove_all(start_);
    fs::remove_all(tree_.Path("elsewhere"));
    const std::string listed = start_ + "deep/sub/f.obj";
    fs::create_directories(start_ + "deep/sub");
    WriteBytes(listed, "listed");
    const FileIdentity identity = Identity(listed);
    ListedFileRemover remover =
        JournaledRemover({listed}, {.beforeLastStep = [&] {
                           // The link comes right after the rename, so the listed path keeps
                           // resolving. A missing path would be refused too easily to prove
                           // anything.
                           fs::rename(start_ + moved, tree_.Path("elsewhere"));
                           fs::create_directory_symlink(tree_.Path("elsewhere"), start_ + moved);
                         }});
    const RemovalResult result = remover.Remove(listed, identity, recycle());
    // Reported as not the listed file, although its identity is right: a file counts as listed
    // only while its folder is still reached without the link.
    EXPECT_EQ(result.error, testing::Failure(testing::ActionOf(recycle()), listed, RemovalCause::kNotListedFile));
    // The file is where its folder went, under its own name; nothing in the trash.
    const std::string now = tree_.Path(moved == "deep" ? "elsewhere/sub/f.obj" : "elsewhere/f.obj");
    EXPECT_EQ(ReadBytes(now), "listed");
    // Looked for at the new place, because a file moved aside by way of its folder would have
    // travelled with that folder.
    EXPECT_TRUE(AsideNamesBelow(tree_.Path("elsewhere")).empty());
    EXPECT_TRUE(TrashInfo().empty());
    // A pass for good need not have made the trash at all, and then there is nothing to list.
    if (fs::exists(Trash("files"))) {
      EXPECT_TRUE(NamesIn(Trash("files")).empty());
    }
  }
}

// A trash pass killed at each step of its second item's move: no info file
// is left without its item, and what reached the trash is handed over as
// the pass's record, in the order moved.
TEST_P(RemovalJournalTest, AKilledTrashPassLeavesNoInfoFileWithoutItsItemAndBecomesTheRecord) {
  if (!recycle()) GTEST_SKIP() << "a pass for good has no record";
  // In the order a trashing reaches them: the info file has been made but is empty, it has been
  // written, the item has been moved.
  enum class Seam { kInfoMade, kBeforeLastStep, kAfterLastStep };
  struct Case {
    Seam seam;
    bool folderRow;
    const char* name;
  };
  for (const Case c :
       {Case{Seam::kInfoMade, false, "info file made, still empty"},
        Case{Seam::kBeforeLastStep, false, "info file written, file not moved"},
        Case{Seam::kAfterLastStep, false, "file moved"}, Case{Seam::kInfoMade, true, "folder row: info file made"},
        Case{Seam::kAfterLastStep, true, "folder row moved"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(start_);
    fs::remove_all(home_.Path("data"));
    // Makes `sub` as well, so the file and the folder that serve as second item lie side by side
    // there and share a parent.
    fs::create_directories(start_ + "sub/two.obj.d");
    WriteBytes(start_ + "one.obj", "one");
    WriteBytes(start_ + "sub/two.obj", "two!");
    WriteBytes(start_ + "sub/two.obj.d/x", "xx");
    const std::string second = c.folderRow ? start_ + "sub/two.obj.d/" : start_ + "sub/two.obj";
    const std::vector<std::string> paths = {start_ + "one.obj", second};
    // Taken outside the pass, before anything moves, and given to Remove for the second item.
    const FileIdentity secondIdentity = Identity(second);

    // The first item runs through all its seams while `item` is 0. Only once it is 1 can a seam
    // reach the gate, so one.obj is always fully trashed when the pass dies.
    ASSERT_TRUE(KillAtGate([&](const std::function<void()>& gate) {
      int item = 0;
      const auto at = [&](Seam seam) {
        return [&, seam] {
          if (item == 1 && seam == c.seam) gate();
        };
      };
      ListedFileRemover remover = JournaledRemover(paths, {.beforeLastStep = at(Seam::kBeforeLastStep),
                                                           .afterLastStep = at(Seam::kAfterLastStep),
                                                           .infoMade = at(Seam::kInfoMade)});
      remover.Remove(paths[0], Identity(paths[0]), true);
      item = 1;
      remover.Remove(paths[1], secondIdentity, true, 2);
    }));

    std::vector<RecoveredTrashPass> recorded;
    // Copies each pass handed over and answers true. The checks that follow expect the journal to
    // be gone after that.
    const RecoveryReport report = RecoverRemovals(journals_, [&](const RecoveredTrashPass& pass) {
      recorded.push_back(pass);
      return true;
    });
    EXPECT_EQ(report.passes, 1u);
    EXPECT_TRUE(report.kept.empty());
    EXPECT_TRUE(Journals(journals_).empty());
    const bool moved = c.seam == Seam::kAfterLastStep;
    const std::string secondName = c.folderRow ? "two.obj.d" : "two.obj";
    EXPECT_EQ(TrashInfo(), moved ? (std::set<std::string>{"one.obj.trashinfo", secondName + ".trashinfo"})
                                 : (std::set<std::string>{"one.obj.trashinfo"}));
    EXPECT_EQ(Exists(second), !moved);
    ASSERT_EQ(recorded.size(), 1u);
    const RecoveredTrashPass& pass = recorded[0];
    EXPECT_EQ(pass.startFolder, start_);
    EXPECT_EQ(pass.startIdentity, Identity(start_));
    // An item counts only if it arrived: two after the last step, but one in the cases before it,
    // even though the journal already listed the second.
    ASSERT_EQ(pass.items.size(), moved ? 2u : 1u);
    EXPECT_EQ(pass.items[0].listedPath, paths[0]);
    // The 10 comes from the list: one.obj really holds three bytes. JournaledRemover announced 10
    // + 0 for it and 10 + 1 for the second item, so the record repeats what was listed and does
    // not measure the trash.
    EXPECT_EQ(pass.items[0].facts.bytes, 10u);
    EXPECT_EQ(pass.items[0].facts.identity, Identity(Trash("files/one.obj")));
    EXPECT_EQ(pass.items[0].placement->trashName, "one.obj");
    // The folder is the one the item lay in, not always the start folder: here it is the start
    // folder itself, for the second item it is `sub`.
    EXPECT_EQ(pass.items[0].placement->folder, Identity(start_));
    // A placement without a stamp is refused by the restorer, so a recovered pass that lacked one
    // could not be undone.
    EXPECT_TRUE(pass.items[0].placement->stamp.has_value());
    if (moved) {
      EXPECT_EQ(pass.items[1].listedPath, second);
      EXPECT_EQ(pass.items[1].facts.bytes, 11u);
      EXPECT_EQ(pass.items[1].placement->isFolder, c.folderRow);
      EXPECT_EQ(pass.items[1].placement->folder, Identity(start_ + "sub"));
    }
  }
}

// Only an info file the pass made is removed with its item missing: empty,
// cut by the kill, or naming the file. One another program wrote under the
// name first is left alone.
TEST_P(RemovalJournalTest, AnInfoFileWithoutItsItemGoesOnlyWhenThePassMadeIt) {
  // Needs no killed process: a journal is written by hand that places an item in the trash, the
  // info file is planted with the text of each case, and the item itself exists nowhere.
  if (!recycle()) GTEST_SKIP() << "no info files for good";
  const std::string escapedStart = start_;  // the temporary folder's path needs no escape
  struct Case {
    std::string text;
    bool removed;
  };
  // The journal names sub/x y.obj, so a text goes if it is a cut beginning of what the pass would
  // write, or if its Path names that file, in full or relative. The third stops in the middle of
  // the path at "su" and still goes. The one for ax%20y.obj stays: its path only ends alike, and
  // it names another file.
  const Case cases[] = {
      {"", true},
      {"[Trash In", true},
      {"[Trash Info]\nPath=" + escapedStart + "su", true},
      {"[Trash Info]\nPath=" + escapedStart + "sub/x%20y.obj\nDeletion", true},
      {"[Trash Info]\nPath=sub/x%20y.obj\nDeletionDate=2026-01-01T00:00:00\n", true},  // a top directory's
      {"[Trash Info]\nPath=/elsewhere/other.txt\nDeletionDate=2026-01-01T00:00:00\n", false},
      {"[Trash Info]\nPath=" + escapedStart + "sub/ax%20y.obj\nDeletionDate=2026-01-01T00:00:00\n", false},
      {"[Desktop Entry]\n", false},
  };
  fs::create_directories(start_ + "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove_all(home_.Path("data"));
    fs::create_directories(Trash("files"));
    fs::create_directories(Trash("info"));
    // The space is escaped in the Path line but not in the name of the info file, so the recovery
    // must find the one by the plain name and compare the other decoded.
    WriteBytes(Trash("info/x y.obj.trashinfo"), c.text);
    std::unique_ptr<RemovalJournal> journal;
    // Opened in trash mode and filled in the order a pass uses: the group begins, the file is
    // added, the group is committed, and only then is its placement noted under the same number,
    // 0.
    ASSERT_EQ(RemovalJournal::Open(journals_, RemovalJournal::Mode::kTrash, start_, Identity(start_), journal), 0);
    journal->BeginGroup(0);
    // A made-up identity will do, since no file by this name lies in the start folder or in the
    // trash.
    journal->Add(0, "sub/x y.obj", {.device = 1, .inode = 2});
    ASSERT_EQ(journal->Commit(), 0);
    ASSERT_EQ(journal->NotePlacement(0, Trash(""), "x y.obj"), 0);
    // Keep comes before the reset, and the recovery below then finds one pass: the journal stays
    // on disk after its object is gone.
    journal->Keep();
    journal.reset();

    const RecoveryReport report = RecoverRemovals(journals_);
    EXPECT_EQ(report.passes, 1u);
    EXPECT_EQ(Exists(Trash("info/x y.obj.trashinfo")), !c.removed);
    // The journal is finished with in both outcomes. An info file that belongs to another program
    // is no reason to hold on to it.
    EXPECT_TRUE(Journals(journals_).empty());
  }
}

// A start that comes while a pass has just opened its journal's new file,
// before locking it, finds nothing to take: the file has no name yet.
TEST_P(RemovalJournalTest, AStartAtTheGateBetweenAJournalsOpenAndItsLockLeavesThePassAlone) {
  // The recovery is run from inside the remover's own journalOpened callback, which is the narrow
  // moment when a second start of the program could come upon a file that is not locked yet.
  const std::string a = start_ + "a.obj";
  const std::string b = start_ + "b.obj";
  WriteBytes(a, "a");
  WriteBytes(b, "b");
  std::vector<std::size_t> seen;
  std::vector<std::string> named;
  // Built directly and not by JournaledRemover, which announces all its files as one group; this
  // test needs two groups.
  ListedFileRemover remover(start_, Identity(start_), {.journalOpened = [&] {
                              // Each call adds the number of passes that the recovery took, so the
                              // length of `seen` counts the files opened and its values must all
                              // be 0.
                              seen.push_back(RecoverRemovals(journals_).passes);
                              for (const std::string& name : Journals(journals_)) {
                                // A name with this ending would be a journal that can be seen
                                // before it is ready. They are gathered here and checked after the
                                // pass, once the callback is done.
                                if (name.ends_with(".new")) named.push_back(name);
                              }
                            }});
  remover.UseJournal(journals_);
  // Two groups: a pass for good makes a new file for each.
  for (const std::string& path : {a, b}) {
    const std::vector<ListedFile> group = {{.path = path, .facts = {.identity = Identity(path)}}};
    const RemovalResult announced = remover.Announce(group, recycle());
    ASSERT_TRUE(announced.ok()) << announced.error;
    ASSERT_TRUE(remover.Remove(path, Identity(path), recycle()).ok());
  }
  // The trash pass opens one file for both groups and gives {0}; the pass for good opens one for
  // each and gives {0, 0}. Either way no recovery took anything.
  EXPECT_EQ(seen, recycle() ? std::vector<std::size_t>{0} : (std::vector<std::size_t>{0, 0}));
  EXPECT_TRUE(named.empty());
  // The remover is still alive, so its journal is there, and just one, even where two files were
  // made.
  EXPECT_EQ(Journals(journals_).size(), 1u);
  EXPECT_FALSE(Exists(a) || Exists(b));
}

// A killed pass whose searched folder is renamed before the next start: the
// journal is kept and the folder named at each start; once the folder has
// its name back, the pass is finished.
TEST_P(RemovalJournalTest, AJournalWhoseFolderIsGoneWaitsForItAndIsFinishedOnceItIsBack) {
  const std::vector<std::string> paths = {start_ + "a/one.obj", start_ + "a/two.obj"};
  for (const std::string& path : paths) {
    fs::create_directories(fs::path(path).parent_path());
    WriteBytes(path, path);
  }
  // Both files have been through their last step when the pass dies. For good, the second is left
  // under its aside name; in the trash mode both items have arrived.
  ASSERT_TRUE(KillAtGate([&](const std::function<void()>& gate) {
    int file = 0;
    ListedFileRemover remover = JournaledRemover(paths, {.afterLastStep = [&] {
                                                   if (file == 1) gate();
                                                 }});
    for (; file < 2; ++file) remover.Remove(paths[file], Identity(paths[file]), recycle());
  }));
  // Drops the slash at the end of start_, so that the folder itself can be renamed and later given
  // its name back.
  const std::string startPath = start_.substr(0, start_.size() - 1);
  fs::rename(startPath, tree_.Path("renamed"));
  std::size_t records = 0;
  // Shared by all the recoveries of this test, so `records` adds up over the starts and would show
  // a record made too early or made twice.
  const auto keep = [&](const RecoveredTrashPass& pass) {
    records += pass.items.size();
    return true;
  };
  // Twice, because the first start must leave everything as the second needs it: the same journal,
  // and the same folder named as unreachable.
  for (int start = 0; start < 2; ++start) {
    const RecoveryReport report = RecoverRemovals(journals_, keep);
    EXPECT_EQ(report.unreachable, std::vector<std::string>{start_});
    EXPECT_EQ(Journals(journals_).size(), 1u);
  }
  EXPECT_EQ(records, 0u);
  // The file moved aside went along with its folder, and stays there until the folder can be
  // reached by its own path again.
  if (!recycle()) {
    EXPECT_EQ(AsideNamesBelow(tree_.Path("renamed")).size(), 1u);
  }

  fs::rename(tree_.Path("renamed"), startPath);
  const RecoveryReport report = RecoverRemovals(journals_, keep);
  EXPECT_TRUE(report.unreachable.empty());
  EXPECT_TRUE(report.kept.empty());
  EXPECT_TRUE(Journals(journals_).empty());
  EXPECT_TRUE(AsideNamesBelow(start_).empty());
  EXPECT_FALSE(Exists(paths[0]) || Exists(paths[1]));
  // Both items are handed over once, at the start that finished the pass: 2 in trash mode. A pass
  // for good hands over nothing.
  EXPECT_EQ(records, recycle() ? 2u : 0u);
}

// A trash pass that ended with an item it could not put back keeps its
// journal, and records itself: the recovery that later puts the item back
// makes no record of its own, which would replace a newer pass's.
TEST_P(RemovalJournalTest, APassThatEndedIsNotRecordedAgainByTheRecoveryOfWhatItKept) {
  if (!recycle()) GTEST_SKIP() << "a pass for good has no record";
  const std::string first = start_ + "first.obj";
  const std::string listed = start_ + "x.obj";
  WriteBytes(first, "first");
  WriteBytes(listed, "listed");
  const FileIdentity identity = Identity(listed);
  {
    // The seams are called for both files and tell them apart by what is on disk. `first` is gone
    // only once it has been trashed, so the swap waits for the second file; "away" exists only
    // after the swap, so the name is taken only then.
    ListedFileRemover remover = JournaledRemover({first, listed}, {.beforeLastStep =
                                                                       [&] {
                                                                         if (!Exists(first)) {
                                                                           fs::rename(listed, tree_.Path("away"));
                                                                           WriteBytes(listed, "newcomer");
                                                                         }
                                                                       },
                                                                   .afterLastStep =
                                                                       [&] {
                                                                         if (Exists(tree_.Path("away"))) {
                                                                           WriteBytes(listed, "taker");
                                                                         }
                                                                       }});
    // One file reaches the trash as it should. This gives the pass something that a wrongly made
    // record could hold.
    ASSERT_TRUE(remover.Remove(first, Identity(first), true).ok());
    EXPECT_EQ(remover.Remove(listed, identity, true).error.cause, RemovalCause::kKeptAs);
  }
  // Frees the name, so that the recovery can put the item back and has no reason to keep the
  // journal.
  fs::remove(listed);
  std::size_t records = 0;
  const RecoveryReport report = RecoverRemovals(journals_, [&](const RecoveredTrashPass&) {
    ++records;
    return true;
  });
  EXPECT_TRUE(report.kept.empty());
  EXPECT_EQ(ReadBytes(listed), "newcomer");
  // The callback must not be called at all, even though first.obj from the same journal still lies
  // in the trash.
  EXPECT_EQ(records, 0u);
  EXPECT_TRUE(Journals(journals_).empty());
}

TEST_P(RemovalJournalTest, ARunningPassesJournalIsLeftAlone) {
  const std::string listed = start_ + "x.obj";
  WriteBytes(listed, "listed");
  ListedFileRemover remover = JournaledRemover({listed});
  // The remover lives in this same process, so its hold on the journal has to keep out a recovery
  // from within the process too, not only one from another.
  const RecoveryReport report = RecoverRemovals(journals_);
  EXPECT_EQ(report.passes, 0u);
  EXPECT_EQ(Journals(journals_).size(), 1u);
  // The pass goes on after the recovery as if nothing had happened, which it could not do if its
  // journal had been taken.
  EXPECT_TRUE(remover.Remove(listed, Identity(listed), recycle()).ok());
}

TEST_P(RemovalJournalTest, AJournaledRemoverRemovesOnlyWhatItWasToldOfInOrder) {
  const std::string a = start_ + "a.obj";
  const std::string b = start_ + "b.obj";
  WriteBytes(a, "a");
  WriteBytes(b, "b");
  // Only `a` is announced; `b` exists and could be removed but for that.
  ListedFileRemover remover = JournaledRemover({a});
  const RemovalAction action = testing::ActionOf(recycle());
  // The refusal leaves the file in place and does not use up the turn of `a`, whose removal
  // succeeds next.
  EXPECT_EQ(remover.Remove(b, Identity(b), recycle()).error, testing::Failure(action, b, RemovalCause::kNotInJournal));
  EXPECT_TRUE(Exists(b));
  EXPECT_TRUE(remover.Remove(a, Identity(a), recycle()).ok());
  // An announced file can be removed once. By now `a` is gone, so the identity of `b` fills the
  // argument; the answer is about the journal, not about a missing file.
  EXPECT_EQ(remover.Remove(a, Identity(b), recycle()).error, testing::Failure(action, a, RemovalCause::kNotInJournal));
}

// Two files of one folder are trashed and undone by the same restorer, with the folder swapped for
// a link between the two. It works without a journal and without the fixture, so it sets up a home
// and a trash of its own.
TEST(ListedFileRestorerPlace, AFolderMovedOutBetweenTwoFilesKeepsTheSecondInTheTrash) {
  const TempTree home;
  const TempTree tree;
  ::setenv("HOME", home.root().c_str(), 1);
  ::setenv("XDG_DATA_HOME", home.Path("data").c_str(), 1);
  const std::string start = tree.Path("start/");
  fs::create_directories(start + "sub");
  WriteBytes(start + "sub/a.obj", "a");
  WriteBytes(start + "sub/b.obj", "b");
  ListedFileRemover remover(start, Identity(start));
  const RemovalResult a = remover.Remove(start + "sub/a.obj", Identity(start + "sub/a.obj"), true);
  const RemovalResult b = remover.Remove(start + "sub/b.obj", Identity(start + "sub/b.obj"), true);
  ASSERT_TRUE(a.trashed && b.trashed);

  ListedFileRestorer restorer(start, Identity(start));
  EXPECT_TRUE(restorer.Restore(start + "sub/a.obj", *a.trashed).ok());
  // The handle of sub/ is kept from the first file; sub/ then moves out.
  fs::rename(start + "sub", tree.Path("elsewhere"));
  // With the link in place the path still leads to the very folder the file came from, yet the
  // file must not be put back through it.
  fs::create_directory_symlink(tree.Path("elsewhere"), start + "sub");
  const RemovalResult second = restorer.Restore(start + "sub/b.obj", *b.trashed);
  EXPECT_EQ(second.error,
            testing::Failure(RemovalAction::kRestore, start + "sub/b.obj", RemovalCause::kOriginalFolderChanged));
  // Nothing may arrive where the folder went, and the line after checks that the item is still
  // whole in the trash.
  EXPECT_FALSE(Exists(tree.Path("elsewhere/b.obj")));
  EXPECT_EQ(ReadBytes(home.Path("data/Trash/files/b.obj")), "b");
}

// The bytes a journal holds, as a recovery of a pass of another version
// reads them: a changed field would leave such a pass unfinished.
TEST(RemovalJournalFile, HoldsItsLinesByteForByte) {
  // The text is compared as a whole, so a change to the order, the spacing or the escapes shows
  // here even if writer and reader were changed together and still agreed with each other.
  const TempTree tree;
  std::unique_ptr<RemovalJournal> journal;
  ASSERT_EQ(RemovalJournal::Open(tree.Path("journals"), RemovalJournal::Mode::kDelete, "/tmp/a b",
                                 {.device = 1, .inode = 2}, journal),
            0);
  // The group starts at 7 and not at 0, to show that the number given is the one written, in the S
  // line and in the records.
  journal->BeginGroup(7);
  // The percent sign is itself the escape character, so it must come out as %25; otherwise a name
  // such as "x%20" could not be told from "x ".
  journal->Add(7, "x%y", {.device = 3, .inode = 4});
  // The largest value of 64 bits, which a signed field would turn into -1. The last argument marks
  // a folder, and the line then begins with D instead of R.
  journal->Add(8, "sub/dir", {.device = 5, .inode = 18446744073709551615u}, true);
  ASSERT_EQ(journal->Commit(), 0);
  // A tab and a line end in the name become %09 and %0A. A raw line end would split the record in
  // two, and a raw space, as in the header's path, would look like the gap between two fields.
  ASSERT_EQ(journal->NotePlacement(7, "/home/u/.local/share/Trash", "x\ty\n"), 0);
  EXPECT_EQ(ReadBytes(journal->path()),
            "quillfen-removal-journal-1 delete 1 2 /tmp/a%20b\n"
            "S 7\n"
            "R 7 3 4 x%25y\n"
            "D 8 5 18446744073709551615 sub/dir\n"
            "P 7 /home/u/.local/share/Trash x%09y%0A\n");
}

// A trash pass's groups follow one another under one header, each record
// with its bytes, so that a recovery sees every file the pass moved.
TEST(RemovalJournalFile, ATrashPassAppendsItsGroups) {
  // Writes two groups with a placement between them, then reads the file while the journal is
  // still open.
  const TempTree tree;
  std::unique_ptr<RemovalJournal> journal;
  ASSERT_EQ(RemovalJournal::Open(tree.Path("journals"), RemovalJournal::Mode::kTrash, "/w", {.device = 1, .inode = 2},
                                 journal),
            0);
  journal->BeginGroup(0);
  // The size goes on a line of its own, "B 0 5", after the record with the same number. In the
  // test above no size is given, and no B line appears.
  journal->Add(0, "a", {.device = 3, .inode = 4}, false, 5);
  ASSERT_EQ(journal->Commit(), 0);
  ASSERT_EQ(journal->NotePlacement(0, "/t", "a"), 0);
  journal->BeginGroup(1);
  // With a last argument of 2 the B line gets a third field, "B 1 7 2"; the file before it was
  // added without one and its line ends at the size.
  journal->Add(1, "b", {.device = 3, .inode = 6}, true, 7, 2);
  ASSERT_EQ(journal->Commit(), 0);
  // The second commit has added to the file and not replaced it: the P line of the first group
  // still stands before "S 1", and the header appears once.
  EXPECT_EQ(ReadBytes(journal->path()),
            "quillfen-removal-journal-1 trash 1 2 /w\n"
            "S 0\n"
            "R 0 3 4 a\n"
            "B 0 5\n"
            "P 0 /t a\n"
            "S 1\n"
            "D 1 3 6 b\n"
            "B 1 7 2\n");
}

}  // namespace
}  // namespace quillfen
