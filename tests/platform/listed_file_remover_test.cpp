#include "platform/listed_file_remover.h"
#include "platform/remover_seams.h"
#include "platform/stamped_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "deep_path.h"
#include "private_mounts.h"
#include "removal_errors.h"
#include "settings/unprivileged.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::ActionOf;
using quillfen::testing::DeepFolders;
using quillfen::testing::Exists;
using quillfen::testing::Failure;
using quillfen::testing::Identity;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// Every case runs in both modes: the trash lives in a home of its own.
class ListedFileRemoverTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    tree_.Folder("start");
    start_ = tree_.Path("start/");
  }

  bool recycle() const { return GetParam(); }
  ListedFileRemover Remover() const { return ListedFileRemover(start_, Identity(start_)); }
  std::string TrashedFiles() const {
    const std::string files = home_.Path("data/Trash/files");
    std::string names;
    if (fs::exists(files)) {
      for (const auto& entry : fs::directory_iterator(files)) names += entry.path().filename().string() + " ";
    }
    return names;
  }
  void ExpectChanged(const RemovalResult& result, const std::string& path) const {
    EXPECT_EQ(result.error, Failure(ActionOf(recycle()), path, RemovalCause::kNotListedFile));
    EXPECT_EQ(TrashedFiles(), "");
  }

  TempTree home_;
  TempTree tree_;
  std::string start_;
};

TEST_P(ListedFileRemoverTest, RemovesListedFilesAndLinksThemselves) {
  const std::string target = tree_.Path("target");
  WriteBytes(target, "keep");
  tree_.File("start/top.obj");
  tree_.File("start/a/b/deep.obj");
  tree_.File("start/a/b/deep2.obj");
  tree_.File("start/a/c/other.obj");
  tree_.File("start/\xB4\xFA\xFF.obj");
  tree_.Link(target, "start/a/file-link.obj");
  tree_.Link(tree_.root(), "start/a/folder-link.obj");
  tree_.Link(tree_.Path("nowhere"), "start/a/dangling.obj");
  const char* listed[] = {"top.obj",          "a/b/deep.obj",    "a/b/deep2.obj",     "a/c/other.obj",
                          "\xB4\xFA\xFF.obj", "a/file-link.obj", "a/folder-link.obj", "a/dangling.obj"};
  std::vector<FileIdentity> identities;
  for (const char* name : listed) identities.push_back(Identity(start_ + name));

  const FileIdentity deepFolder = Identity(start_ + "a/b");
  ListedFileRemover remover = Remover();
  for (std::size_t i = 0; i < std::size(listed); ++i) {
    const RemovalResult result = remover.Remove(start_ + listed[i], identities[i], recycle());
    EXPECT_TRUE(result.ok()) << listed[i] << ": " << result.error;
    EXPECT_FALSE(Exists(start_ + listed[i])) << listed[i];
    // Where a trashed file went, for an undo; nothing for a permanent removal.
    ASSERT_EQ(result.trashed != nullptr, recycle()) << listed[i];
    if (recycle()) {
      EXPECT_NE(result.trashed->directory, nullptr);
      EXPECT_EQ(result.trashed->file, identities[i]);
      EXPECT_TRUE(Exists(home_.Path("data/Trash/files/" + result.trashed->trashName))) << listed[i];
      EXPECT_TRUE(Exists(home_.Path("data/Trash/info/" + result.trashed->trashName + ".trashinfo"))) << listed[i];
    }
    if (recycle() && std::string(listed[i]) == "a/b/deep.obj") {
      EXPECT_EQ(result.trashed->folder, deepFolder);
      EXPECT_EQ(result.trashed->trashName, "deep.obj");
    }
  }
  // A permanent removal leaves nothing aside.
  EXPECT_EQ(NamesIn(start_), (std::set<std::string>{"a"}));
  EXPECT_EQ(NamesIn(start_ + "a"), (std::set<std::string>{"b", "c"}));
  EXPECT_TRUE(NamesIn(start_ + "a/b").empty());
  EXPECT_EQ(ReadBytes(target), "keep");
  EXPECT_TRUE(fs::is_directory(tree_.root()));
  if (recycle()) {
    EXPECT_TRUE(fs::is_symlink(home_.Path("data/Trash/files/file-link.obj")));
  }
}

TEST_P(ListedFileRemoverTest, AFolderSwappedForALinkRedirectsNothing) {
  const TempTree outside;
  outside.File("b.obj");
  WriteBytes(outside.Path("b.obj"), "outside");
  tree_.File("start/a/b.obj");
  tree_.File("start/x/y/b.obj");
  const std::string listed = start_ + "a/b.obj";
  const std::string deeper = start_ + "x/y/b.obj";
  const FileIdentity identity = Identity(listed);
  const FileIdentity deeperIdentity = Identity(deeper);

  fs::rename(start_ + "a", tree_.Path("a-moved"));
  tree_.Link(outside.root(), "start/a");
  fs::rename(start_ + "x/y", tree_.Path("y-moved"));
  // A relative link to where the listed file now is: the same file, but
  // reached through a link and from outside the start folder.
  tree_.Link("../../y-moved", "start/x/y");
  ListedFileRemover remover = Remover();
  ExpectChanged(remover.Remove(listed, identity, recycle()), listed);
  ExpectChanged(remover.Remove(deeper, deeperIdentity, recycle()), deeper);
  EXPECT_EQ(ReadBytes(outside.Path("b.obj")), "outside");
  EXPECT_TRUE(Exists(tree_.Path("a-moved/b.obj")));
  EXPECT_TRUE(Exists(tree_.Path("y-moved/b.obj")));
}

TEST_P(ListedFileRemoverTest, AFileSwappedForAFolderOrAnotherFileIsKept) {
  tree_.File("start/a/folder.obj");
  tree_.File("start/a/file.obj");
  tree_.File("start/a/link.obj");
  const std::string folder = start_ + "a/folder.obj";
  const std::string file = start_ + "a/file.obj";
  const std::string link = start_ + "a/link.obj";
  const FileIdentity folderIdentity = Identity(folder);
  const FileIdentity fileIdentity = Identity(file);
  const FileIdentity linkIdentity = Identity(link);

  // The newcomers are made before the listed files go, so that they cannot
  // get the same inode numbers back.
  tree_.Folder("new-folder/inside");
  WriteBytes(tree_.Path("new-file"), "new file, new inode");
  fs::remove(folder);
  fs::rename(tree_.Path("new-folder"), folder);
  fs::rename(tree_.Path("new-file"), file);
  fs::rename(link, tree_.Path("link-target"));
  tree_.Link(tree_.Path("link-target"), "start/a/link.obj");  // a link to the listed file is not the file

  ListedFileRemover remover = Remover();
  ExpectChanged(remover.Remove(folder, folderIdentity, recycle()), folder);
  ExpectChanged(remover.Remove(file, fileIdentity, recycle()), file);
  ExpectChanged(remover.Remove(link, linkIdentity, recycle()), link);
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  EXPECT_EQ(ReadBytes(file), "new file, new inode");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(Exists(tree_.Path("link-target")));
}

TEST_P(ListedFileRemoverTest, AReplacedStartFolderIsRefused) {
  tree_.File("start/a.obj");
  const std::string listed = start_ + "a.obj";
  const FileIdentity startIdentity = Identity(start_);
  const FileIdentity identity = Identity(listed);
  fs::rename(start_, tree_.Path("start-moved"));
  tree_.File("start/a.obj");
  ListedFileRemover remover(start_, startIdentity);
  const RemovalResult result = remover.Remove(listed, identity, recycle());
  EXPECT_EQ(result.error, Failure(ActionOf(recycle()), listed, RemovalCause::kStartFolderChanged));
  EXPECT_TRUE(Exists(listed));
  EXPECT_TRUE(Exists(tree_.Path("start-moved/a.obj")));

  // A start folder swapped for a link to the one searched is that folder: the user chose it by name.
  fs::remove_all(start_);
  tree_.Link(tree_.Path("start-moved"), "start");
  EXPECT_EQ(ListedFileRemover(start_, startIdentity).Remove(listed, identity, recycle()).error, RemovalError{});
  EXPECT_FALSE(Exists(tree_.Path("start-moved/a.obj")));
}

TEST_P(ListedFileRemoverTest, ReportsWhatIsWrong) {
  tree_.File("start/gone.obj");
  tree_.File("start/sub/also-gone.obj");
  tree_.File("start/locked/x.obj");
  const std::string gone = start_ + "gone.obj";
  const std::string alsoGone = start_ + "sub/also-gone.obj";
  const FileIdentity goneIdentity = Identity(gone);
  const FileIdentity alsoGoneIdentity = Identity(alsoGone);
  fs::remove(gone);
  fs::remove_all(start_ + "sub");
  ListedFileRemover remover = Remover();

  RemovalResult result = remover.Remove(gone, goneIdentity, recycle());
  EXPECT_EQ(result.error, Failure(ActionOf(recycle()), gone, RemovalCause::kSystem, ENOENT));
  result = remover.Remove(alsoGone, alsoGoneIdentity, recycle());
  EXPECT_EQ(result.error, Failure(ActionOf(recycle()), alsoGone, RemovalCause::kSystem, ENOENT));

  // Not below the start folder, or not a plain path below it.
  for (const std::string& odd : {tree_.Path("elsewhere.obj"), start_, start_ + "../start/x.obj", start_ + "a//b.obj",
                                 start_ + std::string("a\0b", 3)}) {
    result = remover.Remove(odd, goneIdentity, recycle());
    EXPECT_EQ(result.error, Failure(ActionOf(recycle()), odd, RemovalCause::kNotInStartFolder));
  }
}

TEST_P(ListedFileRemoverTest, AFolderWithoutItsSlashIsNoListedFile) {
  // A folder row goes whole in either mode (trash_move_test,
  // folder_tree_removal_test); without its '/', the folder's path names no
  // file the search listed, and nothing of it moves.
  tree_.File("start/build/a.o", 3);
  ListedFileRemover remover = Remover();
  ExpectChanged(remover.Remove(start_ + "build", Identity(start_ + "build"), recycle()), start_ + "build");
  EXPECT_TRUE(Exists(start_ + "build/a.o"));
  EXPECT_EQ(TrashedFiles(), "");
}

TEST_P(ListedFileRemoverTest, RemovesAFileBeyondPathMax) {
  const DeepFolders deep(start_);
  const int fd = ::openat(deep.deepest(), "deep.obj", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  struct stat st {};
  ASSERT_EQ(::fstatat(deep.deepest(), "deep.obj", &st, AT_SYMLINK_NOFOLLOW), 0);
  const std::string listed = start_ + deep.relative() + "/deep.obj";
  ASSERT_GT(listed.size(), static_cast<std::size_t>(PATH_MAX));

  const RemovalResult result = Remover().Remove(listed, {.device = st.st_dev, .inode = st.st_ino}, recycle());
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_NE(::fstatat(deep.deepest(), "deep.obj", &st, AT_SYMLINK_NOFOLLOW), 0);
  if (recycle()) {
    EXPECT_TRUE(Exists(home_.Path("data/Trash/files/deep.obj")));
  }
}

TEST_P(ListedFileRemoverTest, WhatIsSwappedInJustBeforeTheLastStepSurvives) {
  // The listed file goes elsewhere and something else takes its name after
  // the remover found the file and before it removes it.
  struct Case {
    const char* newcomer;
  };
  for (const Case c : {Case{"file"}, Case{"folder"}, Case{"link to the listed file"}}) {
    SCOPED_TRACE(c.newcomer);
    const std::string newcomer = c.newcomer;
    fs::remove_all(tree_.Path("start"));
    fs::remove_all(tree_.Path("moved-away"));
    tree_.File("start/a/x.obj");
    WriteBytes(start_ + "a/x.obj", "listed");
    const std::string listed = start_ + "a/x.obj";
    const FileIdentity identity = Identity(listed);

    int calls = 0;
    ListedFileRemover remover(start_, Identity(start_), {.beforeLastStep = [&] {
                                ++calls;
                                fs::rename(listed, tree_.Path("moved-away"));
                                if (newcomer == "file") {
                                  WriteBytes(listed, "newcomer");
                                } else if (newcomer == "folder") {
                                  fs::create_directories(listed + "/inside");
                                } else {
                                  fs::create_symlink(tree_.Path("moved-away"), listed);
                                }
                              }});
    ExpectChanged(remover.Remove(listed, identity, recycle()), listed);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadBytes(tree_.Path("moved-away")), "listed");
    if (newcomer == "file") {
      EXPECT_EQ(ReadBytes(listed), "newcomer");
    } else if (newcomer == "folder") {
      EXPECT_TRUE(fs::is_directory(listed + "/inside"));
    } else {
      EXPECT_TRUE(fs::is_symlink(listed));
    }
    // Back under its own name, nothing left aside, no info file left behind.
    EXPECT_EQ(NamesIn(start_ + "a"), (std::set<std::string>{"x.obj"}));
    if (fs::exists(home_.Path("data/Trash/info"))) {
      EXPECT_TRUE(NamesIn(home_.Path("data/Trash/info")).empty());
    }
  }
}

TEST_P(ListedFileRemoverTest, AFileReachedTwiceCountsOnceRemoved) {
  // A folder mounted a second time below the start folder lists its files
  // twice, with one identity; once removed under one path, the file is gone
  // under the other too. (A hard link is not this case: its second name stays
  // and is removed in its own right.)
  if (const int error = quillfen::testing::EnterPrivateMounts(); error != 0) {
    GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(error);
  }
  tree_.File("start/a/f.obj");
  tree_.Folder("start/b");
  if (::mount(tree_.Path("start/a").c_str(), tree_.Path("start/b").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a folder: " << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{tree_.Path("start/b")};
  const std::string first = start_ + "a/f.obj";
  const std::string second = start_ + "b/f.obj";
  const FileIdentity identity = Identity(first);
  ASSERT_EQ(Identity(second), identity);

  ListedFileRemover remover = Remover();
  RemovalResult result = remover.Remove(first, identity, recycle());
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.trashed != nullptr, recycle());
  result = remover.Remove(second, identity, recycle());
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.trashed, nullptr);
  EXPECT_EQ(TrashedFiles(), recycle() ? "f.obj " : "");

  // The same path again (a file two masks listed twice) is not found.
  result = remover.Remove(first, identity, recycle());
  EXPECT_EQ(result.error, Failure(ActionOf(recycle()), first, RemovalCause::kSystem, ENOENT));
  // Only a file this remover removed counts: to another it is simply gone.
  result = Remover().Remove(second, identity, recycle());
  EXPECT_EQ(result.error, Failure(ActionOf(recycle()), second, RemovalCause::kSystem, ENOENT));
}

TEST_P(ListedFileRemoverTest, AFolderWithoutPermissionSaysSoAndIsNoChangedFile) {
  // Another user's tree, searched while it was open; then a folder in it is
  // closed to everyone (mode 000). Without root's power that user meets
  // permission, and is told so, not that the file changed.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  tree_.File("start/closed/x.obj");
  tree_.File("start/closed/in/y.obj");
  tree_.File("start/closed-row/z.obj");
  tree_.File("start/open-row/sealed/w.obj");
  struct Row {
    std::string path;
    FileIdentity identity;
    RemovalCause cause;
    int code;
  };
  const auto row = [&](const std::string& relative, RemovalCause cause, int code) {
    const std::string path = start_ + relative;
    return Row{.path = path,
               .identity = Identity(path.ends_with('/') ? path.substr(0, path.size() - 1) : path),
               .cause = cause,
               .code = code};
  };
  const std::vector<Row> rows = {
      row("closed/x.obj", RemovalCause::kSystem, EACCES),
      row("closed/in/y.obj", RemovalCause::kSystem, EACCES),
      row("closed-row/", RemovalCause::kSystem, EACCES),
  };
  // Only for good does a folder row's inside matter: to the trash it moves whole.
  const Row sealed = row("open-row/", RemovalCause::kSystem, EACCES);
  for (const std::string& folder : {tree_.root(), home_.root()}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      ASSERT_EQ(::lchown(entry.path().c_str(), quillfen::testing::kUnprivilegedId, quillfen::testing::kUnprivilegedId),
                0);
    }
    ASSERT_EQ(::chown(folder.c_str(), quillfen::testing::kUnprivilegedId, quillfen::testing::kUnprivilegedId), 0);
  }
  for (const char* closed : {"start/closed", "start/closed-row", "start/open-row/sealed"}) {
    ASSERT_EQ(::chmod(tree_.Path(closed).c_str(), 0), 0);
  }
  const std::string said = tree_.Path("said");
  const int rc = quillfen::testing::RunUnprivileged([&] {
    ListedFileRemover remover = Remover();
    std::string text;
    for (const Row& r : rows) {
      const RemovalError error = remover.Remove(r.path, r.identity, recycle()).error;
      text +=
          std::to_string(static_cast<int>(error.cause)) + " " + std::to_string(error.code) + " " + error.path + "\n";
    }
    if (!recycle()) {
      const RemovalError error = remover.Remove(sealed.path, sealed.identity, false).error;
      text +=
          std::to_string(static_cast<int>(error.cause)) + " " + std::to_string(error.code) + " " + error.path + "\n";
    }
    quillfen::testing::WriteBytes(said, text);
    return 0;
  });
  ASSERT_EQ(rc, 0);
  std::string expected;
  for (const Row& r : rows) {
    expected += std::to_string(static_cast<int>(r.cause)) + " " + std::to_string(r.code) + " " + r.path + "\n";
  }
  if (!recycle()) {
    // The folder inside that could not be opened is named.
    expected += std::to_string(static_cast<int>(sealed.cause)) + " " + std::to_string(sealed.code) + " " + sealed.path +
                "sealed\n";
  }
  EXPECT_EQ(ReadBytes(said), expected);
  for (const char* closed : {"start/closed", "start/closed-row", "start/open-row/sealed"}) {
    ::chmod(tree_.Path(closed).c_str(), 0700);
  }
  // Nothing went: each stayed under its own name.
  for (const char* kept :
       {"start/closed/x.obj", "start/closed/in/y.obj", "start/closed-row/z.obj", "start/open-row/sealed/w.obj"}) {
    EXPECT_TRUE(Exists(tree_.Path(kept))) << kept;
  }
  EXPECT_EQ(TrashedFiles(), "");
}

TEST_P(ListedFileRemoverTest, ARowThatIsAMountPointSaysSo) {
  // A row mounted over after the search (a file, a folder, of the same file
  // system), and one mounted over before it (listed as what is mounted
  // there): each stays, and is called a mount point, not a changed file.
  if (const int error = quillfen::testing::EnterPrivateMounts(); error != 0) {
    GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(error);
  }
  tree_.File("start/after.obj");
  tree_.File("start/before.obj");
  tree_.File("start/after-row/x.obj");
  tree_.File("outside/file.obj");
  tree_.File("outside/folder/y.obj");
  const std::string after = start_ + "after.obj";
  const std::string before = start_ + "before.obj";
  const std::string afterRow = start_ + "after-row/";
  const FileIdentity afterIdentity = Identity(after);
  const FileIdentity afterRowIdentity = Identity(start_ + "after-row");
  std::vector<std::string> mounted;
  struct Unmount {
    std::vector<std::string>& at;
    ~Unmount() {
      for (const std::string& path : at) ::umount2(path.c_str(), MNT_DETACH);
    }
  } unmount{mounted};
  const auto bind = [&](const std::string& from, const std::string& onto) {
    if (::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    mounted.push_back(onto);
    return true;
  };
  if (!bind(tree_.Path("outside/file.obj"), before)) GTEST_SKIP() << "cannot bind-mount: " << std::strerror(errno);
  const FileIdentity beforeIdentity = Identity(before);  // what the search saw there
  ASSERT_TRUE(bind(tree_.Path("outside/file.obj"), after));
  ASSERT_TRUE(bind(tree_.Path("outside/folder"), start_ + "after-row"));

  ListedFileRemover remover = Remover();
  EXPECT_EQ(remover.Remove(after, afterIdentity, recycle()).error,
            Failure(ActionOf(recycle()), after, RemovalCause::kIsMountPoint));
  EXPECT_EQ(remover.Remove(before, beforeIdentity, recycle()).error,
            Failure(ActionOf(recycle()), before, RemovalCause::kIsMountPoint));
  EXPECT_EQ(remover.Remove(afterRow, afterRowIdentity, recycle(), 0).error,
            Failure(ActionOf(recycle()), afterRow, RemovalCause::kIsMountPoint));
  for (const char* kept : {"outside/file.obj", "outside/folder/y.obj"}) EXPECT_TRUE(Exists(tree_.Path(kept))) << kept;
  EXPECT_EQ(TrashedFiles(), "");
}

TEST_P(ListedFileRemoverTest, AReadOnlyMountSaysReadOnlyNotNoTrash) {
  // A folder of the home's file system bound read-only: no trash can be made
  // there, and nothing can be deleted either; the reason is the mount's.
  if (const int error = quillfen::testing::EnterPrivateMounts(); error != 0) {
    GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(error);
  }
  tree_.File("start/ro/x.obj");
  const std::string folder = tree_.Path("start/ro");
  const std::string path = start_ + "ro/x.obj";
  const FileIdentity identity = Identity(path);
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a folder: " << std::strerror(errno);
  }
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{folder};
  ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);

  EXPECT_EQ(Remover().Remove(path, identity, recycle()).error,
            Failure(ActionOf(recycle()), path, RemovalCause::kSystem, EROFS));
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(TrashedFiles(), "");
}

TEST_P(ListedFileRemoverTest, AFolderMovedOutOrAMountMadeMidwayStopsAtOnce) {
  // The attack runs at the gate of the third file of start/<way>: what is
  // then outside the searched folder, or on the mount, is never removed.
  struct Case {
    const char* name;
    const char* way;    // the files' folder below the start
    const char* moves;  // moved out of the start at the gate (below it), or empty
    RemovalCause cause;
  };
  const Case cases[] = {
      {"its folder moved out", "d", "d", RemovalCause::kNotListedFile},
      {"a folder above moved out", "p/d", "p", RemovalCause::kNotListedFile},
      {"a bind mount of a folder outside, met on the way", "d", "", RemovalCause::kMountMet},
  };
  constexpr int kFiles = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool mounts = c.moves[0] == '\0';
    if (mounts) {
      if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
    }
    fs::remove_all(start_);
    fs::remove_all(tree_.Path("moved"));
    fs::remove_all(tree_.Path("outside"));
    tree_.Folder("start");
    std::vector<std::string> listed;
    std::vector<FileIdentity> identities;
    for (const char* folder : {c.way, "e"}) {
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = std::string(folder) + "/f" + std::to_string(i) + ".o";
        tree_.File("start/" + name, 1);
        listed.push_back(start_ + name);
        identities.push_back(Identity(listed.back()));
        // The folder outside holds files of the same names.
        if (mounts && std::string(folder) == "e") tree_.File("outside/f" + std::to_string(i) + ".o", 1);
      }
    }
    int calls = 0;
    RemoverSeams seams;
    seams.beforeLastStep = [&] {
      if (++calls != 3) return;
      if (mounts) {
        ASSERT_EQ(::mount(tree_.Path("outside").c_str(), (start_ + "e").c_str(), nullptr, MS_BIND, nullptr), 0)
            << std::strerror(errno);
      } else {
        fs::rename(start_ + c.moves, tree_.Path("moved"));
      }
    };
    ListedFileRemover remover(start_, Identity(start_), std::move(seams));
    RemovalError first;
    std::size_t done = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const RemovalResult result = remover.Remove(listed[i], identities[i], recycle());
      if (result.ok()) {
        ++done;
      } else if (!first.failed()) {
        first = result.error;
      }
    }
    EXPECT_EQ(first.cause, c.cause) << first;
    if (mounts) {
      // The files under the mount's folder went; nothing below the mount did.
      EXPECT_EQ(first.path, start_ + "e/");
      EXPECT_EQ(done, static_cast<std::size_t>(kFiles));
      EXPECT_EQ(NamesIn(tree_.Path("outside")).size(), static_cast<std::size_t>(kFiles));
      ASSERT_EQ(::umount((start_ + "e").c_str()), 0) << std::strerror(errno);
      EXPECT_EQ(NamesIn(start_ + "e").size(), static_cast<std::size_t>(kFiles));
    } else {
      // Two went before the move; none of those moved out, and the other
      // folder's files, still inside, went.
      const std::string movedFolder = std::string(c.moves) == "p" ? tree_.Path("moved/d") : tree_.Path("moved");
      EXPECT_EQ(NamesIn(movedFolder).size(), static_cast<std::size_t>(kFiles - 2));
      EXPECT_EQ(done, static_cast<std::size_t>(kFiles + 2));
    }
  }
}

// A file system without birth times, as tmpfs was: the change time stands in.
int WithoutBirthTime(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer) {
  const int result = ::statx(folder, name, flags, mask & ~STATX_BTIME, buffer);
  buffer->stx_mask &= ~STATX_BTIME;  // the kernel may give more than was asked
  return result;
}

// The listed item as the search stamps it, with its time read through `call`.
ListedStamp StampOf(const std::string& path, StatxCall call) {
  StampedFile file;
  EXPECT_EQ(ReadStampedFile(AT_FDCWD, path.c_str(), file, call), 0) << path;
  return ListedStamp::Of(file.stamp);
}

// A listed file or folder row unlinked after the search and made again under
// its name. ext4 gives the new one the old inode number at once; so that the
// case does not depend on that, the row is handed the new item's identity
// with the listed item's stamp, which is what such a reuse looks like. The
// new item must stay, in both modes, whether the file system keeps birth
// times or only change times. And the listed item itself, untouched, must
// go with the stamp the search read: no false refusal, also where the
// removal's own move aside or into the trash sets its change time.
TEST_P(ListedFileRemoverTest, ANewItemUnderTheListedInodeIsRefusedAndTheListedOneGoes) {
  struct Case {
    const char* what;
    bool folder;
    StatxCall call;  // how both the search and the removal read stamps
  };
  const Case cases[] = {
      {"a file, birth time", false, nullptr},
      {"a file, change time", false, WithoutBirthTime},
      {"a folder row, birth time", true, nullptr},
      {"a folder row, change time", true, WithoutBirthTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.folder ? "cache" : "x.obj";
    const std::string item = start_ + name;
    const std::string row = c.folder ? item + "/" : item;
    const auto make = [&](const char* content) {
      if (c.folder) {
        fs::create_directory(item);
        WriteBytes(item + "/inside", content);
      } else {
        WriteBytes(item, content);
      }
    };
    const auto remove = [&](FileIdentity identity, ListedStamp stamp) {
      ListedFileRemover remover(start_, Identity(start_), RemoverSeams{.statx = c.call});
      return remover.Remove(row, identity, recycle(), c.folder ? std::optional<std::uint64_t>(4) : std::nullopt, stamp);
    };

    make("listed");
    const ListedStamp listed = StampOf(item, c.call);
    ASSERT_TRUE(listed.known());
    // Time moves on in steps coarser than a nanosecond: the new item must
    // be made at another tick than the listed one, as a real attack is.
    for (;;) {
      fs::remove_all(item);
      make("later");
      if (StampOf(item, c.call) != listed) break;
    }
    RemovalResult result = remove(Identity(item), listed);
    EXPECT_EQ(result.error, Failure(ActionOf(recycle()), row, RemovalCause::kNotListedFile));
    EXPECT_EQ(ReadBytes(c.folder ? item + "/inside" : item), "later");
    EXPECT_EQ(NamesIn(start_), (std::set<std::string>{name}));
    EXPECT_EQ(TrashedFiles(), "");

    // The same item with its own stamp is the listed one.
    result = remove(Identity(item), StampOf(item, c.call));
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(Exists(item));
    EXPECT_EQ(TrashedFiles(), recycle() ? name + " " : "");
    fs::remove_all(home_.Path("data/Trash"));
  }
}

// Where the listed file is swapped between the look at its name and the move
// (a kill of the attacker's choosing), the move's own look compares what
// survives a move: the birth time. (A change time is the move's own by then;
// that instant is the one the identity alone must cover.)
TEST_P(ListedFileRemoverTest, AFileSwappedJustBeforeTheMoveIsPutBack) {
  const std::string item = start_ + "x.obj";
  WriteBytes(item, "listed");
  const ListedStamp listed = StampOf(item, nullptr);
  if (!listed.birth()) GTEST_SKIP() << "this file system keeps no birth times";
  const FileIdentity identity = Identity(item);
  FileIdentity later{};
  RemoverSeams seams{.beforeLastStep = [&] {
    for (;;) {
      fs::remove(item);
      WriteBytes(item, "later");
      if (StampOf(item, nullptr) != listed) break;
    }
    later = Identity(item);
  }};
  // ext4 gives the new file the listed one's inode number; refused it must
  // be whatever number it got.
  RemovalResult result = ListedFileRemover(start_, Identity(start_), std::move(seams))
                             .Remove(item, identity, recycle(), std::nullopt, listed);
  SCOPED_TRACE(later == identity ? "the inode number was reused" : "the new file got another inode number");
  EXPECT_EQ(result.error, Failure(ActionOf(recycle()), item, RemovalCause::kNotListedFile));
  EXPECT_EQ(ReadBytes(item), "later");
  EXPECT_EQ(NamesIn(start_), (std::set<std::string>{"x.obj"}));
  EXPECT_EQ(TrashedFiles(), "");
}

// Two links of one file are two rows. Removing the first sets the file's
// change time; where that is its stamp, the second row must still go.
TEST_P(ListedFileRemoverTest, TheSecondLinkOfAFileGoesThoughTheFirstSetItsChangeTime) {
  WriteBytes(start_ + "a.obj", "linked");
  ASSERT_EQ(::link((start_ + "a.obj").c_str(), (start_ + "b.obj").c_str()), 0);
  const FileIdentity identity = Identity(start_ + "a.obj");
  const ListedStamp a = StampOf(start_ + "a.obj", WithoutBirthTime);
  const ListedStamp b = StampOf(start_ + "b.obj", WithoutBirthTime);
  ASSERT_FALSE(a.birth());
  ListedFileRemover remover(start_, Identity(start_), RemoverSeams{.statx = WithoutBirthTime});
  RemovalResult result = remover.Remove(start_ + "a.obj", identity, recycle(), std::nullopt, a);
  ASSERT_TRUE(result.ok()) << result.error;
  result = remover.Remove(start_ + "b.obj", identity, recycle(), std::nullopt, b);
  EXPECT_TRUE(result.ok()) << result.error;
  EXPECT_TRUE(NamesIn(start_).empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ListedFileRemoverTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Recycle") : std::string("Delete"); });

}  // namespace
}  // namespace quillfen
