// Folder rows to the trash and back: moved whole (one rename), listed and
// restored by other trash clients, the home trash's directorysizes kept,
// swapped folders and mounts left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/listed_file_remover.h"
#include "platform/listed_file_restorer.h"
#include "platform/remover_seams.h"
#include "platform/restorer_seams.h"
#include "platform/trash_directory.h"
#include "private_mounts.h"
#include "removal_errors.h"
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

// Every entry below `folder` as it stands: its kind, its bytes or link
// target, and its inode (a rename keeps them all; hard links share one).
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  // The iterator does not follow links to folders, so what the link "out" points at adds no
  // entries of its own.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // The mode number holds the entry's type as well as its permission bits, so a file turned into
    // a folder or a link shows up here too. A folder adds only this and its inode.
    std::string what = std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " ";
    if (S_ISLNK(st.st_mode)) {
      what += "-> " + fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(st.st_mode)) {
      what += ReadBytes(path).value_or("<unreadable>");
    }
    // Keys are relative to `folder`, so a snapshot taken in the start folder can equal one of the
    // same tree taken inside the trash.
    entries[entry.path().lexically_relative(folder).string()] = what;
  }
  return entries;
}

// Runs a shell command with `input` on its stdin; its exit status and output.
std::pair<int, std::string> Shell(const std::string& command, const std::string& input = "") {
  const TempTree io;
  WriteBytes(io.Path("in"), input);
  // The redirections bind to the last command of a chain such as `cd x && y`, which is the one
  // that reads the answer. Errors join the output, so a failed check can print them. std::system
  // gives a wait status, not a plain exit code, so callers compare it with 0 only.
  const int status = std::system((command + " <" + io.Path("in") + " >" + io.Path("out") + " 2>&1").c_str());
  return {status, ReadBytes(io.Path("out")).value_or("")};
}

bool Installed(const std::string& program) { return Shell("command -v " + program).first == 0; }

// The tests expect info files to hold the path with links resolved, so expected values go through
// here in case the temporary folder is reached by a link. canonical() throws when the path is
// missing.
std::string RealPath(const std::string& path) { return fs::canonical(path).string(); }

// Gives each test a home and a searched folder of its own. A test passes a row path ending in '/'
// to Trash(), keeps the placement in the result and hands it to Restore() with the same row.
class FolderTrashTest : public ::testing::Test {
 protected:
  // The environment is set before any remover exists, and again for each test, so a test that
  // points XDG_DATA_HOME elsewhere does not affect the next one. The trash itself is not made
  // here.
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    tree_.Folder("start");
    tree_.Folder("outside");
    WriteBytes(tree_.Path("outside/kept.txt"), "outside");
    // Both paths end in '/', so names are appended to them directly.
    start_ = tree_.Path("start/");
    trash_ = home_.Path("data/Trash/");
  }

  // A folder row's folder below the start folder: files, a nested folder, a
  // link out of it and a hard link inside. Its row path (ending in '/').
  std::string MakeJunk(const std::string& name) const {
    // `name` may have several parts: "deep/target" makes deep/ as well.
    const std::string folder = start_ + name;
    fs::create_directories(folder + "/sub/deeper");
    // The length is given because the text holds a zero byte, where a bare literal would stop: 7 +
    // 1 + 1 = 9 bytes.
    WriteBytes(folder + "/a.o", std::string("object \x00\xff", 9));
    WriteBytes(folder + "/sub/b.o", "bee");
    WriteBytes(folder + "/sub/deeper/c", "");
    fs::create_symlink(tree_.Path("outside"), folder + "/out");
    // Two names of one inode: Snapshot() writes the same number for both, so a copy that split
    // them would not match.
    fs::create_hard_link(folder + "/sub/b.o", folder + "/sub/b-again.o");
    return folder + "/";
  }

  // The row keeps its '/', while the identity is read from the path without it. `true` asks for
  // the trash rather than deletion. The default of 12 bytes is MakeJunk's content, 9 + 3 + 0, with
  // the hard-linked file counted once.
  RemovalResult Trash(ListedFileRemover& remover, const std::string& row, std::uint64_t bytes = 12) const {
    return remover.Remove(row, Identity(row.substr(0, row.size() - 1)), true, bytes);
  }
  RemovalResult Trash(const std::string& row, std::uint64_t bytes = 12) const {
    ListedFileRemover remover(start_, Identity(start_));
    return Trash(remover, row, bytes);
  }
  // `statx` lets a test put its own call between the restorer and the kernel, to change what the
  // restorer sees of the item.
  RemovalResult Restore(const std::string& row, const TrashPlacement& placement, StatxCall statx = nullptr) const {
    return ListedFileRestorer(start_, Identity(start_), {.statx = statx}).Restore(row, placement);
  }
  std::string Sizes() const { return ReadBytes(trash_ + "directorysizes").value_or("<none>"); }

  TempTree home_;
  TempTree tree_;
  std::string start_;
  std::string trash_;
};

TEST_F(FolderTrashTest, AFolderGoesWholeAndComesBackByteForByte) {
  const std::string row = MakeJunk("build dir");
  const std::string folder = row.substr(0, row.size() - 1);
  const FileIdentity identity = Identity(folder);
  const std::map<std::string, std::string> before = Snapshot(folder);
  // A line another trash client wrote stays.
  fs::create_directories(trash_);
  WriteBytes(trash_ + "directorysizes", "4096 1700000000 other%20folder\n");

  // 12345 is deliberately not the folder's real size: finding it in directorysizes below shows
  // that the number comes from the caller and is not measured again.
  const RemovalResult result = Trash(row, 12345);
  ASSERT_TRUE(result.ok()) << result.error;
  ASSERT_NE(result.trashed, nullptr);
  EXPECT_TRUE(result.trashed->isFolder);
  EXPECT_TRUE(result.trashed->stamp.has_value());
  EXPECT_FALSE(Exists(folder));
  // One rename: the very folder, with the very files, is in the trash.
  const std::string item = trash_ + "files/" + result.trashed->trashName;
  EXPECT_EQ(result.trashed->trashName, "build dir");
  EXPECT_EQ(Identity(item), identity);
  // The snapshot holds inode numbers, so a copy with the same content would fail here.
  EXPECT_EQ(Snapshot(item), before);
  const std::string info = ReadBytes(trash_ + "info/build dir.trashinfo").value_or("");
  // The newlines around the pattern make it match a whole line, not the start of a longer path.
  // The space of "build dir" is written as %20.
  EXPECT_NE(info.find("\nPath=" + RealPath(start_) + "/build%20dir\n"), std::string::npos) << info;
  struct stat infoStat {};
  ASSERT_EQ(::stat((trash_ + "info/build dir.trashinfo").c_str(), &infoStat), 0);
  // A line is size, time, escaped name. The time must be the info file's own modification time, so
  // it is read from the file, not from the clock. Our line goes after the other client's.
  EXPECT_EQ(Sizes(), "4096 1700000000 other%20folder\n12345 " + std::to_string(infoStat.st_mtime) + " build%20dir\n");
  // The exact set also shows that no temporary file is left beside directorysizes.
  EXPECT_EQ(NamesIn(trash_), (std::set<std::string>{"directorysizes", "files", "info"}));

  if (Installed("trash-list")) {
    const auto [status, listed] = Shell("trash-list");
    EXPECT_EQ(status, 0) << listed;
    EXPECT_NE(listed.find(" " + RealPath(start_) + "/build dir\n"), std::string::npos) << listed;
  }
  if (Installed("gio")) {
    const auto [status, listed] = Shell("gio trash --list");
    if (status == 0) {
      EXPECT_NE(listed.find("trash:///build%20dir"), std::string::npos) << listed;
    }  // else no trash backend here (gvfs): nothing to ask
  }

  const RemovalResult back = Restore(row, *result.trashed);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(Identity(folder), identity);
  EXPECT_EQ(Snapshot(folder), before);
  EXPECT_EQ(ReadBytes(tree_.Path("outside/kept.txt")), "outside");
  EXPECT_TRUE(NamesIn(trash_ + "files").empty());
  EXPECT_TRUE(NamesIn(trash_ + "info").empty());
  // Restoring takes out our line only; the other client's line is unchanged to the byte.
  EXPECT_EQ(Sizes(), "4096 1700000000 other%20folder\n");
}

// Each client gets the folder in turn, so a successful restore by the first also sets the scene
// for the second. The snapshots compare inodes: the folder must come back by a rename.
TEST_F(FolderTrashTest, OtherTrashClientsRestoreOurFolder) {
  const std::string row = MakeJunk("target");
  const std::string folder = row.substr(0, row.size() - 1);
  const std::map<std::string, std::string> before = Snapshot(folder);
  bool tried = false;
  if (Installed("trash-restore")) {
    tried = true;
    ASSERT_TRUE(Trash(row).ok());
    // The "0" answers the client's question which item to restore; ours is the only one in this
    // trash.
    const auto [status, said] = Shell("cd " + start_ + " && trash-restore " + RealPath(start_) + "/", "0\n");
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(Snapshot(folder), before) << said;
  }
  if (Installed("gio") && Shell("gio trash --list").first == 0) {
    tried = true;
    ASSERT_TRUE(Trash(row).ok());
    const auto [status, said] = Shell("gio trash --restore trash:///target");
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(Snapshot(folder), before) << said;
  }
  // Skipped only when neither client could be asked; one is enough for the test to count.
  if (!tried) GTEST_SKIP() << "no trash client that restores here";
}

TEST_F(FolderTrashTest, ASameNamedFolderAtThePlaceKeepsOursInTheTrash) {
  const std::string row = MakeJunk("node_modules");
  const std::string folder = row.substr(0, row.size() - 1);
  const RemovalResult result = Trash(row);
  ASSERT_TRUE(result.ok()) << result.error;
  // The new folder takes the old name but holds only new.txt, so any merging with ours would show
  // in the names listed below.
  fs::create_directory(folder);
  WriteBytes(folder + "/new.txt", "new");

  const RemovalResult back = Restore(row, *result.trashed);
  EXPECT_EQ(back.error, Failure(RemovalAction::kRestore, row, RemovalCause::kPlaceTaken));
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{"new.txt"});
  EXPECT_EQ(ReadBytes(trash_ + "files/node_modules/sub/b.o"), "bee");
  EXPECT_TRUE(Exists(trash_ + "info/node_modules.trashinfo"));
  // A refused restore must leave the item, its info file and its size line together, so that a
  // later try still finds all three.
  EXPECT_NE(Sizes().find(" node_modules\n"), std::string::npos) << Sizes();
}

TEST_F(FolderTrashTest, TheUndoTakesOnlyTheFolderItPutThere) {
  const std::string row = MakeJunk("__pycache__");
  const RemovalResult result = Trash(row);
  ASSERT_TRUE(result.ok()) << result.error;
  // A folder that got our folder's inode number but was born later stays.
  const auto bornLater = [](int folder, const char* name, int flags, unsigned int mask, struct statx* buffer) {
    // The real call runs first, so the inode and everything else are true; only the birth and
    // change times move one second on. That is enough to make it a different folder to the
    // restorer.
    const int done = ::statx(folder, name, flags, mask, buffer);
    buffer->stx_btime.tv_sec += 1;
    buffer->stx_ctime.tv_sec += 1;
    return done;
  };
  EXPECT_EQ(Restore(row, *result.trashed, bornLater).error,
            Failure(RemovalAction::kRestore, row, RemovalCause::kNoLongerInTrash));
  // A file row's path for a folder item, or a folder row's for a file item, is not it either.
  EXPECT_EQ(Restore(row.substr(0, row.size() - 1), *result.trashed).error,
            Failure(RemovalAction::kRestore, row.substr(0, row.size() - 1), RemovalCause::kNotInStartFolder));
  EXPECT_TRUE(Exists(trash_ + "files/__pycache__/a.o"));
  // Neither refusal above changed anything, so the same placement still restores the folder.
  EXPECT_TRUE(Restore(row, *result.trashed).ok());
  EXPECT_TRUE(Exists(row + "a.o"));
}

TEST_F(FolderTrashTest, AFolderSwappedBeforeTheMoveIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder)> swap;
  };
  const std::string outside = tree_.Path("outside");
  const Case cases[] = {
      {"a link to a folder outside", [&](const std::string& folder) { fs::create_directory_symlink(outside, folder); }},
      {"another folder", [&](const std::string& folder) { fs::create_directory(folder); }},
      {"a file", [&](const std::string& folder) { WriteBytes(folder, "file"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty folders, since the case before left its swapped-in entry at the
    // same path.
    fs::remove_all(start_);
    fs::remove_all(trash_);
    fs::create_directory(start_);
    const std::string row = MakeJunk("target");
    const std::string folder = row.substr(0, row.size() - 1);
    // Taken before the swap, as a caller holds it from its listing; read later it would describe
    // the swapped-in entry.
    const FileIdentity listed = Identity(folder);
    // The hook runs after the remover's earlier checks and before the move. The listed folder is
    // first renamed out of the start folder, which frees its name for the swap.
    ListedFileRemover remover(start_, Identity(start_), {.beforeLastStep = [&] {
                                fs::rename(folder, tree_.Path("moved"));
                                c.swap(folder);
                              }});
    const RemovalResult result = remover.Remove(row, listed, true, 12);
    EXPECT_EQ(result.error, Failure(RemovalAction::kTrash, row, RemovalCause::kNotListedFile));
    EXPECT_EQ(result.trashed, nullptr);
    // What was swapped in is back at the place, and nothing reached the trash.
    EXPECT_TRUE(Exists(folder));
    // With the listed folder now at "moved", a different identity here means the swapped-in entry
    // itself is back.
    EXPECT_NE(Identity(folder), listed);
    EXPECT_TRUE(NamesIn(trash_ + "files").empty());
    EXPECT_TRUE(NamesIn(trash_ + "info").empty());
    EXPECT_FALSE(Exists(trash_ + "directorysizes"));
    // For the link case: its target was neither moved nor emptied.
    EXPECT_EQ(NamesIn(outside), std::set<std::string>{"kept.txt"});
    EXPECT_EQ(ReadBytes(tree_.Path("moved/sub/b.o")), "bee");
    // The next case renames its folder to this name, and a rename onto a folder that is not empty
    // fails.
    fs::remove_all(tree_.Path("moved"));
  }
}

TEST_F(FolderTrashTest, AFolderMovedOutOfTheSearchedFolderComesBack) {
  const std::string row = MakeJunk("deep/target");
  const std::string folder = row.substr(0, row.size() - 1);
  // Its parent leaves the searched folder just after the move.
  ListedFileRemover remover(start_, Identity(start_),
                            {.afterLastStep = [&] { fs::rename(start_ + "deep", tree_.Path("deep")); }});
  const RemovalResult result = Trash(remover, row);
  EXPECT_EQ(result.error, Failure(RemovalAction::kTrash, row, RemovalCause::kNotListedFile));
  // The folder goes back into its own parent, wherever that now is, and not to the old path, which
  // no longer exists.
  EXPECT_EQ(ReadBytes(tree_.Path("deep/target/sub/b.o")), "bee");
  EXPECT_TRUE(NamesIn(trash_ + "files").empty());
  EXPECT_TRUE(NamesIn(trash_ + "info").empty());
  EXPECT_EQ(Sizes().find("target"), std::string::npos);
}

TEST_F(FolderTrashTest, ABrokenOrHugeSizesFileNeverStopsAMove) {
  struct Case {
    const char* name;
    std::function<void(const std::string& sizes)> make;
  };
  const Case cases[] = {
      {"too large",
       [](const std::string& sizes) {
         WriteBytes(sizes, "1 2 x\n");
         // Grows the file to 9 MiB (9437184 bytes) of zeros after the one line, without writing
         // them out.
         fs::resize_file(sizes, 9u << 20);
       }},
      {"a folder", [](const std::string& sizes) { fs::create_directory(sizes); }},
      {"garbage", [](const std::string& sizes) { WriteBytes(sizes, std::string("\x00\x01 no line end", 14)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(trash_);
    fs::create_directories(trash_);
    c.make(trash_ + "directorysizes");
    // The case's name is the folder's name too, so the rows differ and most need escaping, as in
    // "too large".
    const std::string row = MakeJunk(c.name);
    const RemovalResult result = Trash(row, 7);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(Exists(row));
    // The sizes entry is still there whatever it was, and no temporary file stays beside it.
    EXPECT_EQ(NamesIn(trash_), (std::set<std::string>{"directorysizes", "files", "info"}));
    ASSERT_TRUE(Restore(row, *result.trashed).ok());
    EXPECT_EQ(NamesIn(trash_), (std::set<std::string>{"directorysizes", "files", "info"}));
  }
  // A garbled file keeps its lines: it is a cache, rewritten with ours added.
  EXPECT_EQ(Sizes(), std::string("\x00\x01 no line end\n", 15));
}

TEST_F(FolderTrashTest, AFolderHoldingTheTrashSaysSo) {
  const std::string row = MakeJunk("home");
  ::setenv("XDG_DATA_HOME", (row + "sub/data").c_str(), 1);
  // The home trash now lies in the very folder to be moved, at sub/data/Trash, and a folder cannot
  // be renamed into itself.
  const RemovalResult result = Trash(row);
  EXPECT_EQ(result.error, Failure(RemovalAction::kTrash, row, RemovalCause::kHoldsTrash));
  EXPECT_EQ(ReadBytes(row + "sub/b.o"), "bee");
  EXPECT_TRUE(NamesIn(row + "sub/data/Trash/info").empty());
}

// A tmpfs in a private mount namespace, inside a folder row's folder and as one.
TEST_F(FolderTrashTest, AFolderHoldingOrBeingAMountIsRefused) {
  // Comes before any mount, so that the mounts below stay out of the rest of the system.
  if (const int unshared = quillfen::testing::EnterPrivateMounts(); unshared != 0)
    GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(unshared);
  const std::string holds = MakeJunk("holds");
  const std::string is = MakeJunk("is");
  const std::string inner = holds + "sub/m";
  fs::create_directory(inner);
  if (::mount("tmpfs", inner.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  WriteBytes(inner + "/on-tmpfs", "tmpfs");
  // The tmpfs hides the files MakeJunk put there. This mount may fail without ending the test; its
  // part is then left out.
  const bool second = ::mount("tmpfs", is.c_str(), "tmpfs", 0, "size=1m") == 0;

  RemovalResult result = Trash(holds);
  EXPECT_EQ(result.error, Failure(RemovalAction::kTrash, holds, RemovalCause::kHoldsMount));
  EXPECT_EQ(ReadBytes(inner + "/on-tmpfs"), "tmpfs");
  EXPECT_EQ(ReadBytes(holds + "sub/b.o"), "bee");
  if (second) {
    result = Trash(is);
    EXPECT_EQ(result.error, Failure(RemovalAction::kTrash, is, RemovalCause::kIsMountPoint));
    ::umount2(is.c_str(), MNT_DETACH);
    // Once the tmpfs is detached, the files it covered must be there again, untouched.
    EXPECT_EQ(ReadBytes(is + "sub/b.o"), "bee");
  }
  // A folder of the same file system bound there: the same device, still a mount point.
  const std::string bound = MakeJunk("bound");
  // A bind mount keeps the device number, so comparing devices alone would take this for a plain
  // folder.
  if (::mount(tree_.Path("outside").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) == 0) {
    result = Trash(bound);
    EXPECT_EQ(result.error, Failure(RemovalAction::kTrash, bound, RemovalCause::kIsMountPoint));
    // Refused before the trash is even made: no info file of it.
    if (Exists(trash_ + "info")) {
      EXPECT_TRUE(NamesIn(trash_ + "info").empty());
    }
    ::umount2(bound.c_str(), MNT_DETACH);
    EXPECT_EQ(ReadBytes(bound + "sub/b.o"), "bee");
  }
  ::umount2(inner.c_str(), MNT_DETACH);
  EXPECT_FALSE(Exists(trash_ + "files/holds"));
  EXPECT_FALSE(Exists(trash_ + "files/is"));
}

}  // namespace
}  // namespace quillfen
