/*
 * Moves real files into a trash made for the test and checks where each item and its info file
 * land, what is refused, and that the trash-list and trash-restore clients agree. The helpers read
 * info files back into a map from recorded path to item name, which most checks start from.
 * TrashTest points the environment at a temporary home before any remover is made. TopDirTrashTest
 * builds on it with a tmpfs mounted inside the searched folder, so that its files belong to
 * another file system and need a trash at that system's top.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/listed_file_remover.h"
#include "platform/listed_file_restorer.h"
#include "platform/trash_directory.h"
#include "platform/user_trash.h"
#include "private_mounts.h"
#include "removal_errors.h"
#include "settings/unprivileged.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::Exists;
using quillfen::testing::Identity;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

std::string Decoded(const std::string& escaped) {
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    // Two characters must follow the '%': "a%20b" gives "a b", while the '%' of a trailing "%4" is
    // copied as it is. Characters that are not hex digits make stoi throw.
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      out += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += escaped[i];
    }
  }
  return out;
}

std::string ValueOf(const std::string& info, const std::string& key) {
  // The newline in front ties the key to the start of a line, so "Path=" inside a value is not
  // taken for it. The first line can never match; in an info file that is the header.
  const std::size_t at = info.find("\n" + key + "=");
  if (at == std::string::npos) return "<none>";
  // Skips the newline and the '=' as well as the key: after "[Trash Info]" the newline is at 12,
  // so the value of Path begins at 12 + 4 + 2 = 18.
  const std::size_t begin = at + key.size() + 2;
  // Without a newline at the end, find gives npos and the count becomes huge; substr then stops at
  // the end of the text.
  return info.substr(begin, info.find('\n', begin) - begin);
}

// A "YYYY-MM-DDThh:mm:ss" text.
bool IsLocalDate(const std::string& value) {
  // Each 'd' stands for one digit and the other characters for themselves. Only the shape is
  // checked: a month of 99 would pass.
  const std::string shape = "dddd-dd-ddTdd:dd:dd";
  if (value.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd' ? value[i] < '0' || value[i] > '9' : value[i] != shape[i]) return false;
  }
  return true;
}

// The trash directory's items: the path each info file records, as written
// (decoded), mapped to the item's name; every info file must have its item.
std::map<std::string, std::string> Items(const std::string& trash) {
  std::map<std::string, std::string> items;
  for (const std::string& infoName : NamesIn(trash + "/info")) {
    const std::string info = ReadBytes(trash + "/info/" + infoName).value_or("");
    // rfind from position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    EXPECT_TRUE(IsLocalDate(ValueOf(info, "DeletionDate"))) << info;
    // For a name shorter than the suffix the count wraps round to a huge one and the whole name is
    // taken; the next check then compares an empty rest and fails.
    const std::string name = infoName.substr(0, infoName.size() - std::strlen(".trashinfo"));
    EXPECT_EQ(infoName.substr(name.size()), ".trashinfo");
    EXPECT_TRUE(Exists(trash + "/files/" + name)) << name;
    // Two info files with the same recorded path would share one entry, so the map's size counts
    // distinct paths.
    items[Decoded(ValueOf(info, "Path"))] = name;
  }
  return items;
}

// Runs a shell command with `input` on its stdin; its stdout.
std::string Shell(const std::string& command, const std::string& input = "") {
  const TempTree io;
  WriteBytes(io.Path("in"), input);
  const int status = std::system((command + " <" + io.Path("in") + " >" + io.Path("out") + " 2>&1").c_str());
  // A command that fails, or is not installed, fails the test here, so callers need not look at
  // the status. Error text is part of what is returned.
  EXPECT_EQ(status, 0) << command;
  return ReadBytes(io.Path("out")).value_or("");
}

// Compares only the end of each line, because trash-list prints the date before the path. Callers
// start `ending` with a space so that it matches the whole path.
bool HasLine(const std::string& text, const std::string& ending) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The length check comes first: for a shorter line the subtraction would wrap and compare
    // would throw.
    if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
      return true;
  }
  return false;
}

std::string RealPath(const std::string& path) { return fs::canonical(path).string(); }

// Sets the entry's (a link's own) modification time `seconds` back from now.
void Age(const std::string& path, std::time_t seconds) {
  // The first entry is the access time, the second the modification time; both are set to the same
  // moment.
  const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Makes a folder with exactly `mode`, owned by `owner`.
void MakeFolder(const std::string& path, mode_t mode, uid_t owner = ::geteuid()) {
  // The umask cuts down the mode given to mkdir, so chmod sets it exactly. Ownership goes last,
  // while the folder is still ours to change. `owner` serves as the group's number too.
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

// An owner other than the user running the tests, who is root wherever this is used for chown.
constexpr uid_t kOther = quillfen::testing::kUnprivilegedId;

// The entry's permission bits (a link's own), or 0 when it is missing.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  // 07777 keeps the sticky, set-user and set-group bits along with the permissions and drops the
  // entry's type.
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The trash lives in a home of its own; the real trash client reads the same variables.
class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    homeTrash_ = home_.Path("data/Trash");
  }

  // Makes a new remover for each call, so every call is a first use of the trash. The final `true`
  // asks for the trash, not for deletion.
  RemovalResult Trash(const std::string& path) const {
    return ListedFileRemover(tree_.root(), Identity(tree_.root())).Remove(path, Identity(path), true);
  }

  TempTree home_;
  TempTree tree_;
  std::string homeTrash_;
};

TEST_F(TrashTest, ItemsListAndRestoreWithARealTrashClient) {
  const std::string han = "檔";
  std::string longest;  // 255 bytes, UTF-8
  // Each character takes 3 bytes: 83 * 3 = 249, and the 6 of "ab.obj" make 255, the longest name
  // Linux file systems commonly allow. With the 10 bytes of ".trashinfo" it would be 265, so the
  // item cannot keep this name.
  for (int i = 0; i < 83; ++i) longest += han;
  longest += "ab.obj";
  ASSERT_EQ(longest.size(), 255u);
  const std::string content("junk \x00\xFF bytes\n", 14);
  // "%41" must come back as those three characters and not as "A", so the '%' itself has to be
  // escaped. The last name is not valid UTF-8.
  const std::string names[] = {"plain.obj", "with space %41+.bak", "資料夾 名.~pas", longest, "\xB4\xFA\xFF.obj"};
  int folder = 0;
  for (const std::string& name : names) {
    // A folder for each name, so the client, asked about that folder alone, offers a single item
    // and "0" always picks it.
    const std::string work = tree_.Path("w" + std::to_string(++folder) + "/");
    const std::string path = work + name;
    tree_.Folder("w" + std::to_string(folder));
    WriteBytes(path, content);
    const RemovalResult result = Trash(path);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(Exists(path));

    // The info file keeps the exact bytes of the path, however the item is named.
    const std::string original = RealPath(work) + "/" + name;
    // Items() also checks the header, the date and the presence of each item.
    const std::map<std::string, std::string> items = Items(homeTrash_);
    ASSERT_EQ(items.count(original), 1u) << name;
    EXPECT_EQ(ReadBytes(homeTrash_ + "/files/" + items.at(original)), content);

    const bool utf8 = name != names[4];
    if (utf8) {
      EXPECT_TRUE(HasLine(Shell("trash-list"), " " + original)) << name;
    }
    // Also clears the trash for the next name.
    Shell("trash-restore " + RealPath(work) + "/", "0\n");
    if (utf8) {
      EXPECT_EQ(ReadBytes(path), content) << name;
    } else {
      // This client decodes Path= as UTF-8 and so cannot recreate such a name
      // (the exact bytes were checked in the info file above); the content comes back.
      const std::set<std::string> back = NamesIn(work);
      ASSERT_EQ(back.size(), 1u);
      EXPECT_EQ(ReadBytes(work + *back.begin()), content);
    }
    // The client removes the info file when it restores, so the recorded path must be gone.
    EXPECT_EQ(Items(homeTrash_).count(original), 0u) << name;
  }
}

TEST_F(TrashTest, AThousandFilesOfOneNameGetNamesOfTheirOwn) {
  constexpr int kFiles = 1000;
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    const std::string relative = "d" + std::to_string(i) + "/a.obj";
    tree_.Folder("d" + std::to_string(i));
    // Each file holds its own number, so the check below can tell which item belongs to which path
    // although the file names are all alike.
    WriteBytes(tree_.Path(relative), std::to_string(i));
    paths.push_back(tree_.Path(relative));
  }
  // One remover takes all the files, so the names it has already used must not slow it down or
  // mislead it.
  ListedFileRemover remover(tree_.root(), Identity(tree_.root()));
  for (const std::string& path : paths) {
    const RemovalResult result = remover.Remove(path, Identity(path), true);
    ASSERT_TRUE(result.ok()) << result.error;
  }
  const std::map<std::string, std::string> items = Items(homeTrash_);
  // Every recorded path differs, so a lost or overwritten info file would make the map smaller
  // than 1000.
  ASSERT_EQ(items.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(NamesIn(homeTrash_ + "/files").size(), static_cast<std::size_t>(kFiles));
  const std::string root = RealPath(tree_.root());
  for (int i = 0; i < kFiles; ++i) {
    const std::string original = root + "/d" + std::to_string(i) + "/a.obj";
    ASSERT_EQ(items.count(original), 1u) << original;
    EXPECT_EQ(ReadBytes(homeTrash_ + "/files/" + items.at(original)), std::to_string(i));
  }
  // A second pass continues in the same trash without clashing.
  tree_.Folder("again");
  WriteBytes(tree_.Path("again/a.obj"), "again");
  // Trash() makes a new remover here, which knows nothing of the names handed out above and has to
  // find them taken on disk.
  EXPECT_TRUE(Trash(tree_.Path("again/a.obj")).ok());
  EXPECT_EQ(Items(homeTrash_).size(), static_cast<std::size_t>(kFiles + 1));
}

TEST_F(TrashTest, AFileNoTrashCanTakeIsKept) {
  // A plain file where the home trash belongs.
  fs::create_directories(home_.Path("data"));
  // With a file in the place of the folder, files/ and info/ cannot be made below it.
  WriteBytes(homeTrash_, "not a folder");
  const std::string path = tree_.Path("stuck.bak");
  WriteBytes(path, "still here");
  const RemovalResult result = Trash(path);
  // No trash means the file stays: the remover must not fall back to deleting it.
  EXPECT_EQ(result.error, testing::Failure(RemovalAction::kTrash, path, RemovalCause::kNoTrash));
  EXPECT_EQ(ReadBytes(path), "still here");
}

TEST_F(TrashTest, WhatWasSwappedInBeforeTheMoveIsPutBack) {
  // Stands for a file swapped for a folder between the caller's check and
  // the move into the trash: the move happens, the look afterwards undoes it.
  tree_.Folder("trash/files");
  tree_.Folder("trash/info");
  tree_.Folder("work/x.obj/inside");
  tree_.File("listed");
  // Built straight on open folders, without a remover, so that its own check after the move is
  // what is tested.
  TrashDirectory trash(FileHandle::Open(tree_.Path("trash/files").c_str()),
                       FileHandle::Open(tree_.Path("trash/info").c_str()), std::string());
  const FileHandle work = FileHandle::Open(tree_.Path("work").c_str());
  // The identity passed is that of "listed", while x.obj is a folder, so the mismatch is certain.
  // ESTALE reports it once the folder is back.
  EXPECT_EQ(trash.MoveIn(work.fd(), "x.obj", {.identity = Identity(tree_.Path("listed"))}, tree_.Path("work/x.obj")),
            ESTALE);
  EXPECT_TRUE(fs::is_directory(tree_.Path("work/x.obj/inside")));
  EXPECT_TRUE(NamesIn(tree_.Path("trash/files")).empty());
  EXPECT_TRUE(NamesIn(tree_.Path("trash/info")).empty());
}

TEST_F(TrashTest, OrphanedInfoFilesAreClearedAtFirstUse) {
  const std::string files = homeTrash_ + "/files/";
  const std::string info = homeTrash_ + "/info/";
  fs::create_directories(files);
  fs::create_directories(info);
  // A minute on either side of the limit, so the time the test itself takes cannot move a file
  // across it.
  const std::time_t old = TrashDirectory::kOrphanAgeSeconds + 60;
  const std::time_t young = TrashDirectory::kOrphanAgeSeconds - 60;
  WriteBytes(info + "old.obj.trashinfo", "[Trash Info]\n");
  Age(info + "old.obj.trashinfo", old);
  // Maybe another program's, between writing it and moving its item in.
  WriteBytes(info + "young.obj.trashinfo", "[Trash Info]\n");
  Age(info + "young.obj.trashinfo", young);
  WriteBytes(files + "kept.obj", "item");
  WriteBytes(info + "kept.obj.trashinfo", "[Trash Info]\n");
  // Old enough to be cleared, but its item is in files/: age alone must not be enough.
  Age(info + "kept.obj.trashinfo", old);
  // Not regular files named *.trashinfo: left alone, and a link's target too.
  WriteBytes(tree_.Path("target.trashinfo"), "elsewhere");
  Age(tree_.Path("target.trashinfo"), old);
  ASSERT_EQ(::symlink(tree_.Path("target.trashinfo").c_str(), (info + "link.obj.trashinfo").c_str()), 0);
  // The link and its target are both old, so only the link's kind keeps it.
  Age(info + "link.obj.trashinfo", old);
  fs::create_directory(info + "folder.obj.trashinfo");
  Age(info + "folder.obj.trashinfo", old);
  WriteBytes(info + "notes.txt", "");
  Age(info + "notes.txt", old);
  // The suffix alone, with no item name before it.
  WriteBytes(info + ".trashinfo", "");
  Age(info + ".trashinfo", old);

  tree_.File("new.obj");
  const RemovalResult result = Trash(tree_.Path("new.obj"));
  ASSERT_TRUE(result.ok()) << result.error;
  // Of the entries set up above, only old.obj.trashinfo is gone; new.obj.trashinfo belongs to the
  // file just moved.
  EXPECT_EQ(NamesIn(info),
            (std::set<std::string>{".trashinfo", "folder.obj.trashinfo", "kept.obj.trashinfo", "link.obj.trashinfo",
                                   "new.obj.trashinfo", "notes.txt", "young.obj.trashinfo"}));
  EXPECT_EQ(NamesIn(files), (std::set<std::string>{"kept.obj", "new.obj"}));
  EXPECT_EQ(ReadBytes(tree_.Path("target.trashinfo")), "elsewhere");
}

// The home trash's parts must be ours and closed to others: open ones of
// ours are closed before the first move, others' are refused. (The tests run
// as root, who may give a folder to another user.)
TEST_F(TrashTest, AHomeTrashIsPrivateOrNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  struct Case {
    const char* what;
    std::function<void()> setup;
    // kNone means the move must succeed; any other cause means the file must stay.
    RemovalCause cause;
  };
  const std::string trash = homeTrash_;
  const Case cases[] = {
      {"files/ is ours and open to all", [&] { MakeFolder(trash + "/files", 0755); }, RemovalCause::kNone},
      {"info/ is ours and open to all", [&] { MakeFolder(trash + "/info", 0777); }, RemovalCause::kNone},
      {"both are ours and group-readable",
       [&] {
         MakeFolder(trash + "/files", 0750);
         MakeFolder(trash + "/info", 0740);
       },
       RemovalCause::kNone},
      {"files/ is another user's", [&] { MakeFolder(trash + "/files", 0700, kOther); },
       RemovalCause::kHomeTrashNotPrivate},
      {"files/ is another user's and open to all", [&] { MakeFolder(trash + "/files", 0755, kOther); },
       RemovalCause::kHomeTrashNotPrivate},
      {"info/ is another user's", [&] { MakeFolder(trash + "/info", 0700, kOther); },
       RemovalCause::kHomeTrashNotPrivate},
      {"files/ is a link to a folder of ours",
       [&] {
         // A link is refused for files/ even when it leads to a private folder of ours, unlike a
         // link for the trash itself in the last case.
         MakeFolder(home_.Path("elsewhere"), 0700);
         ASSERT_EQ(::symlink(home_.Path("elsewhere").c_str(), (trash + "/files").c_str()), 0);
       },
       RemovalCause::kHomeTrashNotPrivate},
      // The user may make the trash itself a link; it is followed.
      {"the trash is a link to a folder of ours",
       [&] {
         // The loop has just made the trash as a folder, and symlink needs the name free.
         fs::remove_all(trash);
         MakeFolder(home_.Path("elsewhere"), 0700);
         ASSERT_EQ(::symlink(home_.Path("elsewhere").c_str(), trash.c_str()), 0);
       },
       RemovalCause::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(trash);
    // Removing a trash that is a link takes away the link only, so the folder it led to is cleared
    // separately.
    fs::remove_all(home_.Path("elsewhere"));
    fs::create_directories(trash);
    c.setup();
    const std::string path = tree_.Path("kept.obj");
    WriteBytes(path, "kept");
    // Recorded before the move, since afterwards a mode that was changed could not be told from
    // one that was set up. A part that does not exist yet is recorded as 0.
    const std::map<std::string, mode_t> before = {{"/files", ModeOf(trash + "/files")},
                                                  {"/info", ModeOf(trash + "/info")}};
    const RemovalResult result = Trash(path);
    EXPECT_EQ(result.error.cause, c.cause) << result.error;
    if (c.cause == RemovalCause::kNone) {
      EXPECT_FALSE(Exists(path));
      EXPECT_EQ(Items(trash), (std::map<std::string, std::string>{{RealPath(tree_.root()) + "/kept.obj", "kept.obj"}}));
      for (const char* part : {"/files", "/info"}) {
        struct stat st;
        // Follows links, so in the linked trash the folders really used are measured. Both parts
        // must be 0700, whether they were there before or made by the move.
        ASSERT_EQ(::stat((trash + part).c_str(), &st), 0) << part;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << part;
        EXPECT_EQ(st.st_uid, ::geteuid()) << part;
      }
      continue;
    }
    EXPECT_EQ(result.error, testing::Failure(RemovalAction::kTrash, path, RemovalCause::kHomeTrashNotPrivate));
    EXPECT_EQ(ReadBytes(path), "kept");
    for (const char* part : {"/files", "/info"}) {
      // A part may be missing after a refusal; then there is nothing to look into.
      if (fs::is_directory(trash + part)) {
        EXPECT_TRUE(NamesIn(trash + part).empty()) << part;
      }
      // Another user's folder keeps its mode: only our own are closed.
      if (before.at(part) != 0) {
        EXPECT_EQ(ModeOf(trash + part), before.at(part)) << part;
      }
    }
  }
}

// A second file system, a tmpfs, in a mount namespace of the test's own.
class TopDirTrashTest : public TrashTest {
 protected:
  void SetUp() override {
    // The base comes first: it sets the environment, and tree_ holds the mount point made below.
    TrashTest::SetUp();
    // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does, which
    // is why mounted_ is set only after the mount.
    if (const int unshared = quillfen::testing::EnterPrivateMounts(); unshared != 0)
      GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(unshared);
    tree_.Folder("mnt");
    mnt_ = tree_.Path("mnt");
    realMnt_ = RealPath(mnt_);
    if (::mount("tmpfs", mnt_.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    // Detaching works even while something still has a file open there. It happens before the
    // fixture's members, and with them tree_, are destroyed.
    if (mounted_) ::umount2(mnt_.c_str(), MNT_DETACH);
  }

  std::string mnt_;      // as listed
  std::string realMnt_;  // as the trash records it
  bool mounted_ = false;
};

TEST_F(TopDirTrashTest, UsesTheTopDirectoryTrashOfTheFilesOwnFileSystem) {
  const std::string uid = std::to_string(::geteuid());
  struct Case {
    const char* setup;
    // Relative to the top of the mount. The shared .Trash counts only as a real folder with the
    // sticky bit; in the other cases the user's own .Trash-uid is used.
    std::string expectedTrash;
  };
  const Case cases[] = {
      {"none", ".Trash-" + uid},
      {"sticky", ".Trash/" + uid},
      {"not sticky", ".Trash-" + uid},
      {"link to sticky", ".Trash-" + uid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    fs::remove_all(mnt_ + "/.Trash");
    fs::remove_all(mnt_ + "/.Trash-" + uid);
    // Removing .Trash takes away only the link in the last case, so its target is cleared by
    // itself.
    fs::remove_all(mnt_ + "/shared");
    const std::string setup = c.setup;
    if (setup == "sticky" || setup == "not sticky") {
      ASSERT_EQ(::mkdir((mnt_ + "/.Trash").c_str(), 0777), 0);
      // A second step because the umask would cut mkdir's mode; 01777 is 0777 with the sticky bit.
      ASSERT_EQ(::chmod((mnt_ + "/.Trash").c_str(), setup == "sticky" ? 01777 : 0777), 0);
    } else if (setup == "link to sticky") {
      ASSERT_EQ(::mkdir((mnt_ + "/shared").c_str(), 0777), 0);
      ASSERT_EQ(::chmod((mnt_ + "/shared").c_str(), 01777), 0);
      ASSERT_EQ(::symlink("shared", (mnt_ + "/.Trash").c_str()), 0);
    }
    fs::create_directories(mnt_ + "/sub");
    const std::string path = mnt_ + "/sub/a b.obj";
    WriteBytes(path, "on the tmpfs");

    const RemovalResult result = Trash(path);
    ASSERT_TRUE(result.ok()) << result.error;
    const std::string trash = mnt_ + "/" + c.expectedTrash;
    ASSERT_TRUE(fs::is_directory(trash + "/files"));
    EXPECT_EQ(ReadBytes(trash + "/files/a b.obj"), "on the tmpfs");
    // In a trash at the top of a file system the recorded path is relative to that top, so it
    // stays right when the system is mounted elsewhere.
    EXPECT_EQ(ValueOf(ReadBytes(trash + "/info/a b.obj.trashinfo").value_or(""), "Path"), "sub/a%20b.obj");
    EXPECT_FALSE(fs::exists(homeTrash_ + "/files/a b.obj"));
    if (setup == "none") {
      // A .Trash-uid made by the move must be closed to everyone else from the start.
      EXPECT_EQ(fs::status(trash).permissions(), fs::perms::owner_all);
    }
    if (setup == "link to sticky") {
      EXPECT_TRUE(NamesIn(mnt_ + "/shared").empty());
    }

    // The client puts the mount's own path in front of the relative one, hence the resolved
    // realMnt_.
    EXPECT_TRUE(HasLine(Shell("trash-list"), " " + realMnt_ + "/sub/a b.obj"));
    Shell("trash-restore " + realMnt_ + "/", "0\n");
    EXPECT_EQ(ReadBytes(path), "on the tmpfs");
  }
}

TEST_F(TopDirTrashTest, ATrashThatIsNotOursAloneIsNeverUsed) {
  // Anyone may make folders at the top of this file system, as in /tmp.
  ASSERT_EQ(::chmod(mnt_.c_str(), 01777), 0);
  const std::string uid = std::to_string(::geteuid());
  const std::string own = mnt_ + "/.Trash-" + uid;
  const std::string shared = mnt_ + "/.Trash";
  const std::string mine = shared + "/" + uid;
  // Another user, for real, plants a trash for us to use.
  const auto planted = [&](const std::vector<std::pair<std::string, mode_t>>& folders) {
    const int rc = quillfen::testing::RunUnprivileged([&] {
      for (const auto& [path, mode] : folders) {
        if (::mkdir(path.c_str(), 0700) != 0 || ::chmod(path.c_str(), mode) != 0) return 1;
      }
      return 0;
    });
    ASSERT_EQ(rc, 0);
  };
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::string trash;  // the trash that must stay empty
  };
  const Case cases[] = {
      {".Trash-$uid planted by another user",
       [&] {
         planted({{own, 0777}, {own + "/files", 0777}, {own + "/info", 0777}});
       },
       own},
      {".Trash/$uid planted by the owner of a sticky .Trash",
       [&] {
         // The sticky bit makes .Trash look usable, so the refusal has to come from the owner and
         // mode of the folder inside it.
         planted({{shared, 01777}, {mine, 0777}, {mine + "/files", 0777}, {mine + "/info", 0777}});
       },
       mine},
      {".Trash-$uid ours but open to others", [&] { MakeFolder(own, 0755); }, own},
      {".Trash-$uid ours, its files/ open to others",
       [&] {
         MakeFolder(own, 0700);
         // The outer folder is private here, so only a check of files/ itself can refuse it.
         MakeFolder(own + "/files", 0755);
       },
       own},
      {".Trash-$uid ours, its info/ another user's",
       [&] {
         MakeFolder(own, 0700);
         MakeFolder(own + "/info", 0700, kOther);
       },
       own},
      {".Trash-$uid a link to a private folder of ours",
       [&] {
         // For the link it is the target that must stay empty, so the case names real/ as its
         // trash.
         MakeFolder(mnt_ + "/real", 0700);
         ASSERT_EQ(::symlink("real", own.c_str()), 0);
       },
       mnt_ + "/real"},
      {".Trash/$uid ours but open to others",
       [&] {
         MakeFolder(shared, 01777);
         MakeFolder(mine, 0755);
       },
       mine},
      {".Trash/$uid ours, its info/ another user's",
       [&] {
         MakeFolder(shared, 01777);
         MakeFolder(mine, 0700);
         MakeFolder(mine + "/info", 0700, kOther);
       },
       mine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // own is removed on its own line below; when it is a link, real/ has to go here as well.
    for (const char* name : {"/.Trash", "/real", "/sub"}) fs::remove_all(mnt_ + name);
    fs::remove_all(own);
    c.setup();
    fs::create_directories(mnt_ + "/sub");
    const std::string path = mnt_ + "/sub/ours.obj";
    WriteBytes(path, "stays");

    const RemovalResult result = Trash(path);
    // Every case gives the same cause, and the file is neither moved to the home trash nor
    // deleted.
    EXPECT_EQ(result.error, testing::Failure(RemovalAction::kTrash, path, RemovalCause::kTrashNotPrivate));
    EXPECT_EQ(ReadBytes(path), "stays");
    for (const char* part : {"/files", "/info"}) {
      if (fs::is_directory(c.trash + part)) {
        EXPECT_TRUE(NamesIn(c.trash + part).empty()) << part;
      }
    }
    // Nothing else was tried in the place of .Trash/$uid.
    if (c.trash == mine) {
      // A refused .Trash/uid ends the attempt: no .Trash-uid is made instead.
      EXPECT_FALSE(Exists(own));
    }
  }
}

TEST_F(TopDirTrashTest, AFileComesBackFromTheTrashOfItsFileSystem) {
  fs::create_directories(mnt_ + "/sub");
  const std::string path = mnt_ + "/sub/back.obj";
  WriteBytes(path, "on the tmpfs");
  // The shared pointer keeps the placement alive after the temporary result is gone.
  std::shared_ptr<const TrashPlacement> placement = Trash(path).trashed;
  ASSERT_NE(placement, nullptr);
  // The mount has no .Trash in this test, so the item goes to .Trash-uid.
  const std::string trash = mnt_ + "/.Trash-" + std::to_string(::geteuid());
  EXPECT_TRUE(Exists(trash + "/files/" + placement->trashName));

  // The restorer starts from the searched folder, not from the mount, so it has to cross into the
  // other file system to put the file back.
  const RemovalResult result = ListedFileRestorer(tree_.root(), Identity(tree_.root())).Restore(path, *placement);
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(ReadBytes(path), "on the tmpfs");
  EXPECT_TRUE(NamesIn(trash + "/files").empty());
  EXPECT_TRUE(NamesIn(trash + "/info").empty());
}

TEST_F(TopDirTrashTest, AReadOnlyFileSystemKeepsItsFiles) {
  const std::string path = mnt_ + "/kept.obj";
  WriteBytes(path, "kept");
  // Done after the file is written; from here on nothing on the tmpfs can be changed, not even by
  // root.
  ASSERT_EQ(::mount(nullptr, mnt_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  ListedFileRemover remover(tree_.root(), Identity(tree_.root()));
  RemovalResult result = remover.Remove(path, Identity(path), true);
  // No trash can be made there, because nothing can: the reason is the file system's.
  EXPECT_EQ(result.error, testing::Failure(RemovalAction::kTrash, path, RemovalCause::kSystem, EROFS));
  // `false` deletes outright. It fails for the same reason, but is reported under kDelete, so the
  // action in the error follows what was asked.
  result = remover.Remove(path, Identity(path), false);
  EXPECT_EQ(result.error, testing::Failure(RemovalAction::kDelete, path, RemovalCause::kSystem, EROFS));
  EXPECT_EQ(ReadBytes(path), "kept");
}

}  // namespace
}  // namespace quillfen
