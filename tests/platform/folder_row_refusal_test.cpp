// One refusal of folder rows for both ways a row goes: a folder that is a
// mount point (another file system's, or its own bound there), holds one, or
// holds the home trash is refused alike into the trash and for good, before
// anything of it moves.
#include "platform/folder_row_refusal.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/listed_file_remover.h"
#include "platform/remover_seams.h"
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

TEST(FolderRowRefusal, BothModesRefuseTheSameFolders) {
  if (const int error = testing::EnterPrivateMounts(); error != 0) {
    GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(error);
  }
  struct Case {
    const char* name;
    // Makes the case at the folder `folder` (no trailing '/'), below the
    // start folder; `outside` is a folder of the same file system outside it.
    std::function<bool(const std::string& folder, const std::string& outside)> make;
    RemovalCause cause;
  };
  const Case cases[] = {
      {"another file system mounted on it",
       [](const std::string& folder, const std::string&) {
         return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
       },
       RemovalCause::kIsMountPoint},
      {"a folder of its own file system bound on it",
       [](const std::string& folder, const std::string& outside) {
         return ::mount(outside.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
       },
       RemovalCause::kIsMountPoint},
      {"another file system mounted inside",
       [](const std::string& folder, const std::string&) {
         return ::mount("tmpfs", (folder + "/sub").c_str(), "tmpfs", 0, "size=1m") == 0;
       },
       RemovalCause::kHoldsMount},
      {"a folder of its own file system bound inside",
       [](const std::string& folder, const std::string& outside) {
         return ::mount(outside.c_str(), (folder + "/sub").c_str(), nullptr, MS_BIND, nullptr) == 0;
       },
       RemovalCause::kHoldsMount},
      {"the home trash inside",
       [](const std::string& folder, const std::string&) {
         fs::create_directories(folder + "/sub/data/Trash/files");
         fs::create_directories(folder + "/sub/data/Trash/info");
         WriteBytes(folder + "/sub/data/Trash/files/thrown.txt", "thrown");
         return ::setenv("XDG_DATA_HOME", (folder + "/sub/data").c_str(), 1) == 0;
       },
       RemovalCause::kHoldsTrash},
  };
  for (const Case& c : cases) {
    for (const bool recycle : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (recycle ? ", into the trash" : ", for good"));
      const TempTree home;
      const TempTree tree;
      ::setenv("HOME", home.root().c_str(), 1);
      ::setenv("XDG_DATA_HOME", home.Path("data").c_str(), 1);
      const std::string start = tree.Path("start/");
      const std::string folder = start + "build";
      const std::string row = folder + "/";
      fs::create_directories(folder + "/sub");
      WriteBytes(folder + "/a.o", "a");
      fs::create_directories(tree.Path("outside"));
      WriteBytes(tree.Path("outside/kept.txt"), "outside");
      ASSERT_TRUE(c.make(folder, tree.Path("outside"))) << std::strerror(errno);
      // The row as a search then lists it: the folder found at its path.
      const FileIdentity listed = Identity(folder);
      const std::set<std::string> before = NamesIn(folder);

      // Refused before anything moves: the step that would move it is never reached.
      int lastSteps = 0;
      ListedFileRemover remover(start, Identity(start), {.beforeLastStep = [&] { ++lastSteps; }});
      const RemovalResult result = remover.Remove(row, listed, recycle, 1);
      EXPECT_EQ(result.error, Failure(testing::ActionOf(recycle), row, c.cause));
      EXPECT_EQ(lastSteps, 0);
      EXPECT_EQ(result.trashed, nullptr);
      // Nothing of it moved: not aside, not into the trash, nothing inside.
      EXPECT_EQ(NamesIn(start), std::set<std::string>{"build"});
      EXPECT_EQ(NamesIn(folder), before);
      EXPECT_EQ(ReadBytes(tree.Path("outside/kept.txt")), "outside");
      EXPECT_FALSE(Exists(home.Path("data/Trash/files/build")));
      ::umount2((folder + "/sub").c_str(), MNT_DETACH);
      ::umount2(folder.c_str(), MNT_DETACH);
      EXPECT_EQ(ReadBytes(folder + "/a.o"), "a");
      if (c.cause == RemovalCause::kHoldsTrash) {
        EXPECT_EQ(ReadBytes(folder + "/sub/data/Trash/files/thrown.txt"), "thrown");
        EXPECT_TRUE(NamesIn(folder + "/sub/data/Trash/info").empty());
      }
    }
  }
}

}  // namespace
}  // namespace quillfen
