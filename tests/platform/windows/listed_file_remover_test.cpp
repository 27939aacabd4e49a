/*
 * Runs ListedFileRemover against real files in a temporary tree, where it must delete the very
 * entry that was listed and leave alone whatever has since taken its name. The tests build
 * entries, record identity and stamp through SeenAt as a search would, and pass those values to
 * the remover. Where a test changes the tree in between, the recording has to come first, since
 * values read afterwards would describe the replacement. Outcomes are judged by the returned cause
 * and by which names still exist on disk.
 */
#include "platform/listed_file_remover.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/remover_seams.h"
#include "platform/windows/file_facts.h"
#include "platform/windows/wide_text.h"
#include "temp_tree.h"
#include "under_wine.h"

namespace quillfen {
namespace {

using testing::TempTree;

// What the search records of an entry: its identity and stamp, read as
// itself (a link is not followed).
struct Seen {
  FileIdentity identity;
  ListedStamp stamp;
};

Seen SeenAt(const std::string& path) {
  // Share mode 7 is read, write and delete sharing together (1 + 2 + 4). CreateFileW opens a
  // folder only with FILE_FLAG_BACKUP_SEMANTICS, and start folders and folder rows are read here
  // too.
  const HANDLE handle = CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // ASSERT_ macros work only in functions returning void, so this helper records a failure and
  // carries on.
  EXPECT_NE(handle, INVALID_HANDLE_VALUE) << path;
  FileFacts facts;
  EXPECT_EQ(ReadFileFacts(handle, facts), 0) << path;
  CloseHandle(handle);
  return {.identity = facts.identity, .stamp = facts.stamp};
}

// Any failure to read the attributes counts as missing; a folder counts as existing just as a file
// does.
bool Exists(const std::string& path) { return GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// A failed ASSERT_TRUE leaves only this helper, not the test that called it.
void MakeReadOnly(const std::string& path) {
  ASSERT_TRUE(SetFileAttributesW(SystemPath(path).c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

// Puts a new file under the name of `path`: made beside it first, so it
// cannot be given the old file's number, then moved over it.
void SwapFile(const std::string& path) {
  const std::string fresh = path + ".new";
  testing::WriteBytes(fresh, "other");
  ASSERT_TRUE(MoveFileExW(SystemPath(fresh).c_str(), SystemPath(path).c_str(), MOVEFILE_REPLACE_EXISTING));
}

// MoveFileW fails if `to` exists, so a rename cannot cover another entry. The moved item keeps its
// identity, and a folder takes its contents along.
void Rename(const std::string& from, const std::string& to) {
  ASSERT_TRUE(MoveFileW(SystemPath(from).c_str(), SystemPath(to).c_str())) << from;
}

class WindowsRemoverTest : public ::testing::Test {
 protected:
  // Reads the root's identity at the time of the call, which still matches after changes below the
  // root because the root itself is never replaced.
  ListedFileRemover Remover(RemoverSeams seams = {}) const {
    return ListedFileRemover(tree_.root(), SeenAt(tree_.root()).identity, std::move(seams));
  }
  // Records and removes in one step, so a test that needs a change in between calls Remove itself.
  // A trailing '/' in `relative` is kept in the path passed on.
  RemovalResult Delete(ListedFileRemover& remover, const std::string& relative) const {
    const std::string path = tree_.Path(relative);
    const Seen seen = SeenAt(path);
    return remover.Remove(path, seen.identity, false, std::nullopt, seen.stamp);
  }

  TempTree tree_;
};

TEST_F(WindowsRemoverTest, FilesGoByHandleReadOnlyOnesToo) {
  tree_.File("a/plain.o", 10);
  tree_.File("a/b/locked.o", 20);
  tree_.File("a/b/kept.txt", 5);
  tree_.File("top.o", 1);
  // An ordinary delete of a read-only file is refused by Windows, so this entry passes only if the
  // remover deals with the attribute.
  MakeReadOnly(tree_.Path("a/b/locked.o"));
  ListedFileRemover remover = Remover();
  for (const char* relative : {"a/plain.o", "a/b/locked.o", "top.o"}) {
    const RemovalResult result = Delete(remover, relative);
    EXPECT_TRUE(result.ok()) << relative << ": cause " << static_cast<int>(result.error.cause) << " code "
                             << result.error.code;
    EXPECT_FALSE(Exists(tree_.Path(relative))) << relative;
  }
  EXPECT_TRUE(Exists(tree_.Path("a/b/kept.txt")));
}

TEST_F(WindowsRemoverTest, WhatIsNotTheListedItemIsLeftAlone) {
  struct Case {
    const char* what;
    std::string listed;                           // the listed path, relative
    std::function<void(const TempTree&)> change;  // between the search and the removal
    std::vector<std::string> stays;               // what must be there afterwards
    RemovalCause cause;
  };
  const std::vector<Case> cases = {
      {"another file under the listed name",
       "x/file.o",
       [](const TempTree& t) { SwapFile(t.Path("x/file.o")); },
       {"x/file.o"},
       RemovalCause::kNotListedFile},
      {"a file where its folder was",
       "y/sub/file.o",
       [](const TempTree& t) {
         // The rename frees the name for a file, so the listed path now runs through something
         // that is not a folder.
         Rename(t.Path("y/sub"), t.Path("y/sub-old"));
         t.File("y/sub");
       },
       {"y/sub", "y/sub-old/file.o"},
       RemovalCause::kNotListedFile},
      {"another folder in its folder's place",
       "z/sub/file.o",
       [](const TempTree& t) {
         // The listed file lives on under z/sub-old, so the new file at the same path must have a
         // different identity.
         Rename(t.Path("z/sub"), t.Path("z/sub-old"));
         t.File("z/sub/file.o");
       },
       {"z/sub/file.o", "z/sub-old/file.o"},
       RemovalCause::kNotListedFile},
      {"a folder under a file's name",
       "w/file.o",
       [](const TempTree& t) {
         Rename(t.Path("w/file.o"), t.Path("w/file.old"));
         t.Folder("w/file.o");
       },
       {"w/file.o", "w/file.old"},
       RemovalCause::kNotListedFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.File(c.listed);
    const std::string path = tree_.Path(c.listed);
    const Seen seen = SeenAt(path);
    c.change(tree_);
    ListedFileRemover remover = Remover();
    const RemovalResult result = remover.Remove(path, seen.identity, false, std::nullopt, seen.stamp);
    EXPECT_EQ(result.error.cause, c.cause);
    // The error names the listed item even where a folder above it is what changed, as in the y
    // and z cases.
    EXPECT_EQ(result.error.path, path);
    for (const std::string& stays : c.stays) EXPECT_TRUE(Exists(tree_.Path(stays))) << stays;
  }
}

// Both the start folder and the file in it are replaced, so either check could refuse; the
// expected cause shows that the start folder's is the one reported.
TEST_F(WindowsRemoverTest, AStartFolderThatIsAnotherFolderNowRefusesEveryItem) {
  tree_.File("s/file.o");
  const std::string start = tree_.Path("s/");
  const Seen searched = SeenAt(start);
  const Seen file = SeenAt(start + "file.o");
  Rename(tree_.Path("s"), tree_.Path("s-old"));
  tree_.File("s/file.o");
  // Built directly because Remover() would take the tree's root as the start folder, and that has
  // not changed.
  ListedFileRemover remover(start, searched.identity);
  EXPECT_EQ(remover.Remove(start + "file.o", file.identity, false, std::nullopt, file.stamp).error.cause,
            RemovalCause::kStartFolderChanged);
  EXPECT_TRUE(Exists(start + "file.o"));
}

// Between the check and the delete the item is held open without letting
// anyone else delete or rename it: a swap tried at that moment fails, and
// what goes is the listed file, never the one meant to replace it.
TEST_F(WindowsRemoverTest, ASwapAtTheLastMomentCannotHappen) {
  tree_.File("d/file.o", 3);
  tree_.File("d/other", 4);
  // Starts as false so that the test also fails if the seam is never called.
  bool swapRefused = false;
  RemoverSeams seams;
  seams.beforeLastStep = [&] {
    swapRefused = !MoveFileExW(SystemPath(tree_.Path("d/other")).c_str(), SystemPath(tree_.Path("d/file.o")).c_str(),
                               MOVEFILE_REPLACE_EXISTING);
  };
  ListedFileRemover remover = Remover(std::move(seams));
  EXPECT_TRUE(Delete(remover, "d/file.o").ok());
  EXPECT_TRUE(swapRefused);
  EXPECT_FALSE(Exists(tree_.Path("d/file.o")));
  EXPECT_TRUE(Exists(tree_.Path("d/other")));
}

TEST_F(WindowsRemoverTest, AFolderRowIsEmptiedBottomUpAndGoesLast) {
  tree_.File("p/node_modules/a/b/c/deep.js", 7);
  tree_.File("p/node_modules/locked.js", 11);
  tree_.Folder("p/node_modules/empty");
  tree_.File("p/package.json", 2);
  MakeReadOnly(tree_.Path("p/node_modules/locked.js"));
  MakeReadOnly(tree_.Path("p/node_modules/a/b"));  // a read-only folder goes too
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  ListedFileRemover remover = Remover();
  // Must be set before the removal starts, since the callback is called from within it with the
  // bytes each file freed.
  remover.SetFolderSteps({.stop = nullptr, .removed = [&](std::uint64_t freed) {
                            ++files;
                            bytes += freed;
                          }});
  const RemovalResult result = Delete(remover, "p/node_modules/");
  EXPECT_TRUE(result.ok()) << "cause " << static_cast<int>(result.error.cause) << " at " << result.error.path;
  EXPECT_FALSE(Exists(tree_.Path("p/node_modules")));
  EXPECT_TRUE(Exists(tree_.Path("p/package.json")));
  // deep.js with 7 bytes and locked.js with 11 make two files and 18 bytes; the folders, the empty
  // one included, are not counted.
  EXPECT_EQ(files, 2u);
  EXPECT_EQ(bytes, 18u);
}

// Both folders exist at once, so their identities differ. The refusal has to come before the
// emptying starts, or new.o would be lost.
TEST_F(WindowsRemoverTest, AFolderRowThatIsAnotherFolderNowIsLeftWhole) {
  tree_.File("q/build/out.o");
  const std::string path = tree_.Path("q/build/");
  const Seen seen = SeenAt(path);
  Rename(tree_.Path("q/build"), tree_.Path("q/build-old"));
  tree_.File("q/build/new.o");
  ListedFileRemover remover = Remover();
  EXPECT_EQ(remover.Remove(path, seen.identity, false, std::nullopt, seen.stamp).error.cause,
            RemovalCause::kNotListedFile);
  EXPECT_TRUE(Exists(tree_.Path("q/build/new.o")));
  EXPECT_TRUE(Exists(tree_.Path("q/build-old/out.o")));
}

TEST_F(WindowsRemoverTest, AFolderRowStoppedMidwayStaysWithWhatIsLeft) {
  for (int i = 0; i < 5; ++i) tree_.File("r/target/f" + std::to_string(i));
  std::atomic<bool> stop{false};
  ListedFileRemover remover = Remover();
  // The first removal raises the flag, so the remover has to look at it again before taking the
  // next file.
  remover.SetFolderSteps({.stop = &stop, .removed = [&](std::uint64_t) { stop.store(true); }});
  const RemovalResult result = Delete(remover, "r/target/");
  EXPECT_TRUE(result.error.stopped());
  // The error names the folder row, not the file at which the work stopped.
  EXPECT_EQ(result.error.path, tree_.Path("r/target/"));
  int left = 0;
  for (int i = 0; i < 5; ++i) left += Exists(tree_.Path("r/target/f" + std::to_string(i))) ? 1 : 0;
  // Five files less the one removed before the stop leave four. They are counted, not named,
  // because the test does not rely on which file goes first.
  EXPECT_EQ(left, 4);
}

// With POSIX semantics the name goes at once, even while another program
// holds the file open (one that lets others delete it).
TEST_F(WindowsRemoverTest, ANameGoesAtOnceWhileAnotherHandleHoldsTheFile) {
  QUILLFEN_SKIP_UNDER_WINE("FileDispositionInfoEx with POSIX semantics fails there with error 87");
  tree_.File("h/held.o", 1);
  const HANDLE other =
      CreateFileW(SystemPath(tree_.Path("h/held.o")).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  ListedFileRemover remover = Remover();
  EXPECT_TRUE(Delete(remover, "h/held.o").ok());
  EXPECT_FALSE(Exists(tree_.Path("h/held.o")));
  // Under the older delete semantics the name would stay taken until the last handle closed, so
  // this has to run while `other` is still open.
  tree_.File("h/held.o");  // the name is free again
  CloseHandle(other);
}

// A junction or a symbolic link, listed by its name, goes as itself; what
// it points to is never touched, and a folder row is never emptied through
// one.
TEST_F(WindowsRemoverTest, ALinkGoesAsItselfAndIsNeverEntered) {
  QUILLFEN_SKIP_UNDER_WINE(
      "Wine 8 makes no reparse point: CreateSymbolicLinkW reports success and makes nothing, and "
      "FSCTL_SET_REPARSE_POINT fails with error 50");
  tree_.File("target/keep.txt", 3);
  tree_.Folder("l/row");
  const std::wstring target = SystemPath(tree_.Path("target"));
  ASSERT_TRUE(CreateSymbolicLinkW(SystemPath(tree_.Path("l/dirlink")).c_str(), target.c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  // This link lies inside a folder row, so emptying the row meets it; following it would delete
  // target/keep.txt.
  ASSERT_TRUE(CreateSymbolicLinkW(SystemPath(tree_.Path("l/row/inner")).c_str(), target.c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  ListedFileRemover remover = Remover();
  EXPECT_TRUE(Delete(remover, "l/dirlink").ok());
  EXPECT_TRUE(Delete(remover, "l/row/").ok());
  EXPECT_FALSE(Exists(tree_.Path("l/dirlink")));
  EXPECT_FALSE(Exists(tree_.Path("l/row")));
  EXPECT_TRUE(Exists(tree_.Path("target/keep.txt")));
}

}  // namespace
}  // namespace quillfen
