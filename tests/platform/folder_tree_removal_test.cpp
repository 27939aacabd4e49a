#include "platform/folder_tree_removal.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_handle.h"
#include "platform/listed_file_remover.h"
#include "platform/removal_recovery.h"
#include "platform/remover_seams.h"
#include "private_mounts.h"
#include "removal_errors.h"
#include "scoped_variable.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::Exists;
using quillfen::testing::Failure;
using quillfen::testing::Identity;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// The folder an open handle is on, as the kernel names it.
std::string HeldPathOf(int fd) {
  // The kernel works out this link's text when it is read, so a folder renamed after it was opened
  // shows its new path. With the error_code overload a failed read gives an empty string instead
  // of an exception inside the gate.
  std::error_code error;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
}

// The count includes the handle the iterator itself holds on /proc/self/fd. Every call carries
// that same extra one, so it cancels out when two counts are subtracted.
std::size_t OpenHandles() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Names below `folder` that a removal moved aside and left behind.
std::vector<std::string> AsideNames(const std::string& folder) {
  // Full paths are returned, so a caller can open or rename a result directly. The iterator
  // doesn't follow links to folders, and it throws if `folder` is gone, so callers pass one that
  // must still exist.
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".quillfen-")) found.push_back(entry.path());
  }
  return found;
}

// Adds 1 for each entry that isn't a folder. is_directory() follows links, so a link to a folder
// isn't counted, and the iterator doesn't enter it either. A missing `folder` throws, which fails
// the test instead of reading as 0.
std::size_t FilesBelow(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += !entry.is_directory();
  return count;
}

TEST(FolderTreeRemoval, ADeepTreeGoesWithFewHandlesHeld) {
  // Deeper than the handles kept (every 256th level and the 256 deepest), so
  // levels are closed on the way down and reopened on the way up; paths this
  // long exist only through handles. (Deeper trees work the same; each level
  // down makes every call on the file system slower, for rm -rf as for us.)
  constexpr int kDepth = 1500;
  TempTree tree;
  tree.Folder("deep");
  FileHandle root = FileHandle::Adopt(::open(tree.Path("deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(root.ok());
  {
    // Starts from a duplicate, so that `at` can be moved down level by level while `root` stays
    // open on the top folder for the removal.
    FileHandle at = FileHandle::Adopt(::fcntl(root.fd(), F_DUPFD_CLOEXEC, 0));
    for (int level = 0; level < kDepth; ++level) {
      const int file = ::openat(at.fd(), "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(file, 0);
      ASSERT_EQ(::write(file, "xy", 2), 2);
      ::close(file);
      ASSERT_EQ(::mkdirat(at.fd(), "d", 0755), 0);
      at = FileHandle::OpenChild(at.fd(), "d");
      ASSERT_TRUE(at.ok());
    }
  }
  // Taken after the building handles are gone, with `root` still open, so the difference below
  // counts just what the removal itself holds.
  const std::size_t before = OpenHandles();
  std::size_t most = 0;
  std::uint64_t reported = 0;
  FolderRemovalSteps steps;
  std::uint64_t files = 0;
  steps.removed = [&](std::uint64_t bytes) {
    reported += bytes;
    // Counting handles means listing /proc, so only every 64th file takes a sample: 1500 files
    // give 23 samples, the last at file 1472.
    if (++files % 64 == 0) most = std::max(most, OpenHandles());
  };
  const FolderTreeOutcome outcome = RemoveFolderTree(root.fd(), steps);
  EXPECT_EQ(outcome.cause, RemovalCause::kNone) << outcome.failedPath;
  EXPECT_EQ(outcome.files, static_cast<std::uint64_t>(kDepth));
  // Each level holds one file of two bytes, so 1500 levels free 3000. The sum of the callback's
  // numbers must match the outcome's own total.
  EXPECT_EQ(outcome.bytes, 2u * kDepth);
  EXPECT_EQ(reported, outcome.bytes);
  EXPECT_TRUE(NamesIn(tree.Path("deep")).empty());
  // About 256 deepest levels plus 6 spaced ones are kept, so even two handles for each, some 524,
  // stay below 600, while a handle per level would come to about 1500. The subtraction is
  // unsigned: had no sample been taken, `most` would be 0 and the wrapped difference would fail
  // the check.
  EXPECT_LT(most - before, 600u);
}

TEST(FolderTreeRemoval, AFolderFarAboveTheDeepestMovedOutStopsIt) {
  // The level moved is one whose handle is closed while the walk is deep.
  constexpr int kDepth = 600;
  // Level 5 is no multiple of 256, and once the walk is some 300 levels down it is also far
  // outside the 256 deepest, so the removal has to reopen it on the way up.
  constexpr int kMoved = 5;
  TempTree tree;
  tree.Folder("deep");
  tree.Folder("out");
  FileHandle root = FileHandle::Adopt(::open(tree.Path("deep").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(root.ok());
  {
    FileHandle at = FileHandle::Adopt(::fcntl(root.fd(), F_DUPFD_CLOEXEC, 0));
    for (int level = 0; level < kDepth; ++level) {
      const int file = ::openat(at.fd(), "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(file, 0);
      ::close(file);
      ASSERT_EQ(::mkdirat(at.fd(), "d", 0755), 0);
      at = FileHandle::OpenChild(at.fd(), "d");
      ASSERT_TRUE(at.ok());
    }
  }
  std::string movedFrom = tree.Path("deep");
  // At 600 levels of "/d" the path is about 1200 characters, still short enough for rename and for
  // counting by path, which the 1500 levels of the test above are not meant for.
  for (int level = 0; level < kMoved; ++level) movedFrom += "/d";
  const std::string moved = tree.Path("out/moved");
  std::size_t atGate = 0;
  bool attacked = false;
  const UnlinkatFunction gate = [&](int dir, const char* name, int flags) {
    const std::string held = attacked ? std::string() : HeldPathOf(dir);
    // The number of slashes in the held path stands for the depth, so this fires once, at the
    // first entry removed from a folder roughly 300 levels down. After that the path is no longer
    // looked up.
    if (!attacked && std::count(held.begin(), held.end(), '/') > kDepth / 2) {
      attacked = true;
      fs::rename(movedFrom, moved);
      // Counted after the move but before the unlinkat below, so the entry this call is about to
      // remove is still included. That is where the + 1 in the last check comes from.
      atGate = FilesBelow(moved);
    }
    return ::unlinkat(dir, name, flags);
  };
  const FolderTreeOutcome outcome = RemoveFolderTree(root.fd(), {}, gate);
  ASSERT_TRUE(attacked);
  EXPECT_EQ(outcome.cause, RemovalCause::kNotListedFile);
  EXPECT_GE(FilesBelow(moved) + 1, atGate);  // at most the file on its way
}

// A folder row below a start folder, deleted for good by the remover a
// pass's rows get.
class FolderRowDeletion : public ::testing::Test {
 protected:
  // Four files of 10, 20, 30 and 5 bytes, 65 in all, and one empty folder. Tests also call this
  // again after deleting start_, to get a fresh tree for their next case, so it must not depend on
  // what an earlier call left.
  void SetUp() override {
    tree_.Folder("start");
    start_ = tree_.Path("start/");
    tree_.File("start/build/top.o", 10);
    tree_.File("start/build/a/b/c/deep.o", 20);
    tree_.File("start/build/a/b/other.o", 30);
    tree_.Folder("start/build/empty");
    tree_.File("start/build/z/last.o", 5);
    folder_ = start_ + "build/";
    files_ = 4;
  }

  // The start folder's identity is read here, at the call. A test that deletes and rebuilds start_
  // has to make a new remover afterwards, since the old one would hold the identity of a folder
  // that is gone.
  ListedFileRemover Remover(RemoverSeams seams = {}) const {
    return ListedFileRemover(start_, Identity(start_), std::move(seams));
  }
  // Takes the row's identity from the disk just before the removal, so the row matches whatever is
  // at its path by then. A test that swaps the folder beforehand must save the identity first and
  // call the remover itself.
  RemovalResult Remove(ListedFileRemover& remover) const {
    return remover.Remove(folder_, Identity(start_ + "build"), false);
  }

  TempTree tree_;
  std::string start_;
  std::string folder_;
  std::size_t files_ = 0;
};

TEST_F(FolderRowDeletion, RemovesTheFolderWholeAndOnlyLinksToWhatIsOutside) {
  const std::string target = tree_.Path("target");
  const std::string outsideFolder = tree_.Path("outside/");
  WriteBytes(target, "keep");
  tree_.File("outside/kept.o", 3);
  tree_.Link(target, "start/build/a/file-link");
  tree_.Link(tree_.Path("outside"), "start/build/a/folder-link");
  // Gives `target` a second name inside the row. Deleting the row must drop the link count from 2
  // back to 1 and leave the content alone.
  ASSERT_EQ(::link(target.c_str(), (start_ + "build/a/b/hard-link").c_str()), 0);
  ListedFileRemover remover = Remover();
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  remover.SetFolderSteps({.stop = nullptr, .removed = [&](std::uint64_t freed) {
                            ++files;
                            bytes += freed;
                          }});
  const RemovalResult result = Remove(remover);
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_FALSE(Exists(start_ + "build"));
  EXPECT_TRUE(NamesIn(start_).empty());
  // The links went as links; what they point to, and the other name of the
  // hard-linked file, stay whole.
  EXPECT_EQ(ReadBytes(target), "keep");
  EXPECT_TRUE(Exists(outsideFolder + "kept.o"));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);
  // The callback runs for links too: 4 files, 2 symbolic links and 1 hard link make 7. Folders
  // aren't counted.
  EXPECT_EQ(files, files_ + 3);
  // 10 + 20 + 30 + 5. The symbolic links add nothing either, although a link has a size of its
  // own.
  EXPECT_EQ(bytes, 65u);  // the hard-linked file had another name: it freed nothing
}

TEST_F(FolderRowDeletion, AFolderHoldingTheHomeTrashIsRefusedAndLeftAlone) {
  // The search never reads the trash: what lies there was never in the row.
  tree_.File("start/build/a/data/Trash/files/thrown.txt", 4);
  // The home trash is the folder Trash below XDG_DATA_HOME, so this turns the folder made above,
  // three levels down in the row, into the home trash.
  const testing::ScopedVariable data("XDG_DATA_HOME", start_ + "build/a/data");
  ListedFileRemover remover = Remover();
  const RemovalResult result = Remove(remover);
  EXPECT_EQ(result.error, Failure(RemovalAction::kDelete, folder_, RemovalCause::kHoldsTrash));
  EXPECT_TRUE(Exists(start_ + "build/a/data/Trash/files/thrown.txt"));
  // This file has nothing to do with the trash. That it is still there shows the refusal came
  // before any deletion, not when the walk reached the trash.
  EXPECT_TRUE(Exists(start_ + "build/top.o"));
}

TEST_F(FolderRowDeletion, AMountInsideIsRefusedAndLeftAlone) {
  if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
  struct Case {
    const char* name;
    const char* mountAt;  // below start/
    RemovalCause cause;
  };
  for (const Case c : {Case{"a mount below the folder", "build/a/b", RemovalCause::kHoldsMount},
                       Case{"the folder is a mount point", "build", RemovalCause::kIsMountPoint}}) {
    SCOPED_TRACE(c.name);
    const std::string point = start_ + c.mountAt;
    ASSERT_EQ(::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    WriteBytes(point + "/on-the-mount", "mounted");
    ListedFileRemover remover = Remover();
    // The identity is read with the mount in place. When the row itself is the mount point it is
    // therefore that of the mounted root, which matches, and the refusal must come from the mount
    // and not from a changed folder.
    const RemovalResult result = Remove(remover);
    EXPECT_EQ(result.error, Failure(RemovalAction::kDelete, folder_, c.cause));
    EXPECT_EQ(ReadBytes(point + "/on-the-mount"), "mounted");
    EXPECT_TRUE(AsideNames(start_).empty());
    // The mount hides the files below it: deep.o and other.o in the first case, all four in the
    // second. They can be counted only once it is gone, and the next case needs the bare tree.
    ASSERT_EQ(::umount(point.c_str()), 0);
    EXPECT_EQ(FilesBelow(start_ + "build"), files_);
  }
}

// Files and folders below `folder`, or 0 when it is not there.
std::size_t EntriesBelow(const std::string& folder) {
  // Unlike FilesBelow this counts folders as well, so a folder removed by mistake shows up too,
  // and a missing place gives 0 instead of an exception.
  if (!Exists(folder)) return 0;
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder)) ++count;
  return count;
}

// The folder an unlinkat call's handle is open on.
std::string HeldPath(int dir) {
  // An unreadable link gives an empty string, which the gate's prefix test then rejects.
  std::error_code error;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(dir), error).string();
}

TEST_F(FolderRowDeletion, AnAttackMidwayTouchesNothingOutside) {
  // Each attack runs at the gate, just before the first entry inside goes:
  // the folder, a folder inside it or its parent moved out of the searched
  // folder, or a mount made inside it. Nothing at the new place or on the
  // mount goes, but the one entry already on its way.
  struct Case {
    const char* name;
    // Says whether the case needs a mount namespace, and which of the two sets of checks at the
    // end applies.
    bool mounts;
    RemovalCause cause;
  };
  const Case cases[] = {
      {"the folder moved out", false, RemovalCause::kNotListedFile},
      {"a folder inside moved out", false, RemovalCause::kNotListedFile},
      {"its parent moved out", false, RemovalCause::kNotListedFile},
      {"a bind mount of a folder outside", true, RemovalCause::kMountMet},
      {"another file system mounted", true, RemovalCause::kMountMet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    if (c.mounts) {
      if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
    }
    // Clears the whole temporary root, not just start/, because earlier cases leave "moved" and
    // "outside" behind. The row sits one level deeper here, in p, so that its parent can be moved
    // while the start folder stays.
    fs::remove_all(tree_.root());
    tree_.Folder("");
    tree_.Folder("start/p");
    const std::string start = tree_.Path("start/");
    const std::string row = start + "p/build/";
    // Two folders, m1 and m2, because the order of a directory listing isn't fixed: whichever the
    // walk enters first, the other is still untouched. Each holds a file, so entering one would
    // bring the gate there.
    for (const char* file : {"top.o", "a/b/c/deep.o", "a/b/other.o", "m1/x.o", "m2/y.o", "z/last.o"}) {
      tree_.File(std::string("start/p/build/") + file, 4);
    }
    const std::string outside = tree_.Path("outside");
    // The bind mount shows this folder, so a removal that walked into the mount would lower the
    // count of 200 checked at the end.
    for (int i = 0; i < 200; ++i) tree_.File("outside/f" + std::to_string(i), 1);

    std::string moved;       // where the attack moved what is then counted
    std::size_t atGate = 0;  // entries there at the gate
    std::string mountPoint;  // below the row
    int calls = 0;
    const auto gate = [&](int dir, const char* entry, int flags) {
      // The folder has been moved aside by now under a name the test can't know beforehand, so it
      // is looked up on each call.
      const std::vector<std::string> aside = AsideNames(start);
      const std::string folder = aside.empty() ? row : aside[0];
      const std::string held = HeldPath(dir);
      // The first entry in a folder inside, so that the walk is in one.
      if (held.starts_with(folder + "/") && ++calls == 1) {
        EXPECT_EQ(aside.size(), 1u);
        if (name == "the folder moved out") {
          moved = tree_.Path("moved");
          fs::rename(folder, moved);
        } else if (name == "a folder inside moved out") {
          // The one the walk is in.
          const std::string inside = held.substr(folder.size() + 1);
          moved = tree_.Path("moved");
          // Moves the topmost folder the walk is in. With the walk in a/b/c, `inside` is "a/b/c"
          // and "a" moves; with it in z there is no slash, find gives npos and the whole "z" is
          // taken.
          fs::rename(folder + "/" + inside.substr(0, inside.find('/')), moved);
        } else if (name == "its parent moved out") {
          moved = tree_.Path("moved");
          fs::rename(start + "p", moved);
        } else {
          // On a folder the removal has not entered yet.
          mountPoint = held.starts_with(folder + "/m1") ? "m2" : "m1";
          const std::string point = folder + "/" + mountPoint;
          // A bind mount from the same file system keeps its device number, so comparing device
          // numbers alone would not notice it. That is why both kinds are tried.
          const int mounted = name == "another file system mounted"
                                  ? ::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=1m")
                                  : ::mount(outside.c_str(), point.c_str(), nullptr, MS_BIND, nullptr);
          EXPECT_EQ(mounted, 0) << std::strerror(errno);
          if (name == "another file system mounted") WriteBytes(point + "/on-the-mount", "mounted");
          moved = point;
        }
        atGate = EntriesBelow(moved);
      }
      return ::unlinkat(dir, entry, flags);
    };
    ListedFileRemover remover(start, Identity(start), {.unlinkInside = gate});
    const RemovalResult result = remover.Remove(row, Identity(row), false);
    // Without this a gate that never met a folder inside would leave the checks below with nothing
    // to prove.
    ASSERT_EQ(calls > 0, true);
    EXPECT_EQ(result.error.cause, c.cause) << result.error;
    if (!c.mounts) {
      EXPECT_GE(EntriesBelow(moved) + 1, atGate);  // at most the entry on its way
    } else {
      // The error spells the path by the row's name, such as p/build/m1, not by the aside name the
      // folder had when the mount was met.
      EXPECT_EQ(result.error.path, row + mountPoint);
      // Back under its name, with the mount and what was not reached.
      EXPECT_TRUE(AsideNames(start).empty());
      // Exact this time, with no entry on its way allowed for: the entry the gate let go was in
      // another folder than the mount.
      EXPECT_EQ(EntriesBelow(row + mountPoint), atGate);
      // Has to come before the next case, whose remove_all of the root would otherwise reach
      // through the mount into what it shows.
      ASSERT_EQ(::umount((row + mountPoint).c_str()), 0) << std::strerror(errno);
      EXPECT_EQ(FilesBelow(outside), 200u);
    }
  }
}

TEST_F(FolderRowDeletion, AFolderMadeAMountPointJustBeforeItMovesIsRefusedAsOne) {
  if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
  tree_.File("outside/kept.o", 3);
  const std::string point = start_ + "build";
  // Runs inside Remove, after the row's identity was read from the real folder, so neither that
  // identity nor a look taken before this step can reveal the mount. The cause must still be
  // kIsMountPoint and not a bare system error.
  ListedFileRemover remover = Remover({.beforeLastStep = [&] {
    ASSERT_EQ(::mount(tree_.Path("outside").c_str(), point.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
  }});
  const RemovalResult result = Remove(remover);
  EXPECT_EQ(result.error, Failure(RemovalAction::kDelete, folder_, RemovalCause::kIsMountPoint));
  EXPECT_TRUE(Exists(point + "/kept.o"));
  ASSERT_EQ(::umount(point.c_str()), 0) << std::strerror(errno);
  EXPECT_EQ(FilesBelow(point), files_);
}

TEST_F(FolderRowDeletion, AFolderSwappedOrReplacedAfterTheSearchRemovesNothing) {
  tree_.File("elsewhere/precious.o", 7);
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can't capture and get both folders as arguments.
    // The names are joined with +, so both must end in '/'.
    void (*swap)(const std::string& start, const std::string& root);
  };
  for (const Case c : {Case{"a link to a folder outside",
                            [](const std::string&start, const std::string&root) {
                              fs::rename(start + "build", root + "moved");
                              fs::create_directory_symlink(root + "elsewhere", start + "build");
                            }},
                       Case{"another folder", [](const std::string&start, const std::string&root) {
                              fs::rename(start + "build", root + "moved");
                              fs::create_directory(start + "build");
                              WriteBytes(start + "build/new.o", "new");
                            }}}) {
    for (const bool beforeMove : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (beforeMove ? ", before the move aside" : ", before the search's look"));
      // SetUp rebuilds only start/. A "moved" left from the last round would still hold files, and
      // renaming a folder onto one that isn't empty fails.
      fs::remove_all(tree_.Path("moved"));
      fs::remove_all(start_);
      SetUp();
      // Must be read before either swap: it stands for what the search saw, and the replacement
      // has to differ from it.
      const FileIdentity listed = Identity(start_ + "build");
      RemoverSeams seams;
      if (beforeMove) {
        seams.beforeLastStep = [&] { c.swap(start_, tree_.root()); };
      } else {
        c.swap(start_, tree_.root());
      }
      ListedFileRemover remover = Remover(std::move(seams));
      const RemovalResult result = remover.Remove(folder_, listed, false);
      EXPECT_EQ(result.error, Failure(RemovalAction::kDelete, folder_, RemovalCause::kNotListedFile));
      // The listed folder itself, now elsewhere, keeps its four files: a matching identity at
      // another place doesn't make it removable.
      EXPECT_EQ(FilesBelow(tree_.Path("moved")), files_);
      EXPECT_TRUE(Exists(tree_.Path("elsewhere/precious.o")));
      // Whatever took the name, link or folder, must still be there, even if the removal had
      // already moved it aside and had to put it back.
      EXPECT_TRUE(Exists(start_ + "build"));
      EXPECT_TRUE(AsideNames(start_).empty());
      if (std::string(c.name) == "another folder") {
        EXPECT_EQ(ReadBytes(start_ + "build/new.o"), "new");
      }
    }
  }
}

TEST_F(FolderRowDeletion, AStopLeavesTheRestUnderTheFoldersOwnName) {
  ListedFileRemover remover = Remover();
  std::atomic<bool> stop{false};
  int removed = 0;
  remover.SetFolderSteps({.stop = &stop, .removed = [&](std::uint64_t) {
                            // Set from within the second removal, so the walk must see the flag
                            // before a third: 4 - 2 = 2 files stay, whichever two went first.
                            if (++removed == 2) stop = true;
                          }});
  const RemovalResult result = Remove(remover);
  EXPECT_EQ(result.error, Failure(RemovalAction::kDelete, folder_, RemovalCause::kStopped));
  EXPECT_TRUE(result.error.stopped());
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(FilesBelow(start_ + "build"), files_ - 2);
  EXPECT_TRUE(AsideNames(start_).empty());
}

TEST_F(FolderRowDeletion, AFolderStoppedWhoseNameWasTakenSaysWhereItIs) {
  ListedFileRemover remover = Remover();
  std::atomic<bool> stop{false};
  remover.SetFolderSteps({.stop = &stop, .removed = [&](std::uint64_t) {
                            // The folder is aside while its files go, so its own name is free and
                            // can be taken here. The rest then can't be put back and has to stay
                            // under the aside name.
                            fs::create_directory(start_ + "build");
                            stop = true;
                          }});
  const RemovalResult result = Remove(remover);
  const std::vector<std::string> aside = AsideNames(start_);
  ASSERT_EQ(aside.size(), 1u);
  RemovalError kept = Failure(RemovalAction::kDelete, folder_, RemovalCause::kStopped);
  // The error must carry the full path of what is left, so that the user can find it.
  kept.keptAs = aside[0];
  EXPECT_EQ(result.error, kept);
  EXPECT_FALSE(result.error.stopped());  // not back under its name: a failure the pass reports
  EXPECT_EQ(FilesBelow(aside[0]), files_ - 1);
}

TEST_F(FolderRowDeletion, AFailureInsideNamesTheFileAndPutsTheFolderBack) {
  struct Case {
    const char* name;
    const char* failing;  // the entry whose unlinkat fails
    const char* named;    // below the folder row
  };
  // In the second case deep.o is already gone when removing "c" itself fails, so the check below
  // asks only for the named entry and not for all four files.
  for (const Case c : {Case{"a file", "deep.o", "a/b/c/deep.o"}, Case{"a folder inside", "c", "a/b/c"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(start_);
    SetUp();
    ListedFileRemover remover = Remover({.unlinkInside = [&](int dir, const char* name, int flags) {
      if (std::string(name) == c.failing) {
        // The error reaches the caller through errno, as with the real unlinkat, and must come
        // back unchanged in the result.
        errno = EACCES;
        return -1;
      }
      return ::unlinkat(dir, name, flags);
    }});
    const RemovalResult result = Remove(remover);
    EXPECT_EQ(result.error, Failure(RemovalAction::kDelete, folder_ + c.named, RemovalCause::kSystem, EACCES));
    EXPECT_TRUE(Exists(folder_ + c.named));
    EXPECT_TRUE(AsideNames(start_).empty());
  }
}

TEST_F(FolderRowDeletion, AKillMidFolderIsPutBackByTheRecovery) {
  TempTree home;
  const std::string journals = home.Path("state/quillfen");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The removal runs in a child process so that it can be killed for real. The child leaves only
  // through _exit, which skips destructors; otherwise it would delete the temporary trees the
  // parent still checks.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ListedFileRemover remover = Remover();
    remover.UseJournal(journals);
    const ListedFile listed{.path = folder_, .facts = {.identity = Identity(start_ + "build")}};
    if (!remover.Announce({listed}, false).ok()) ::_exit(3);
    int removed = 0;
    remover.SetFolderSteps({.stop = nullptr, .removed = [&](std::uint64_t) {
                              // At the second file the child tells the parent and then sleeps for
                              // good, so the kill finds the folder aside with exactly two files
                              // gone.
                              if (++removed < 2) return;
                              if (::write(ready[1], "x", 1) != 1) ::_exit(3);
                              for (;;) ::pause();
                            }});
    Remove(remover);
    ::_exit(4);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL can't be caught, so no code in the child gets to put the folder back. Waiting for it
  // next makes sure it is gone before the recovery starts.
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Checks the state the recovery has to mend: nothing under the folder's own name, one folder
  // aside.
  EXPECT_FALSE(Exists(start_ + "build"));
  ASSERT_EQ(AsideNames(start_).size(), 1u);

  const RecoveryReport report = RecoverRemovals(journals);
  EXPECT_EQ(report.passes, 1u);
  EXPECT_TRUE(report.kept.empty());
  EXPECT_TRUE(AsideNames(start_).empty());
  // The recovery restores the name, not the files: the two already deleted stay gone. The journal
  // is gone as well, so a later recovery finds nothing to do.
  EXPECT_EQ(FilesBelow(start_ + "build"), files_ - 2);
  EXPECT_TRUE(NamesIn(journals).empty());
}

}  // namespace
}  // namespace quillfen
