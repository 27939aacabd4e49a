/*
 * Checks the path rules that decide what counts as trash, without touching a file system: which
 * names a trash at the top of a mount may have, whether a path lies in such a trash or in the home
 * trash, and where the home trash is according to the environment.
 */
#include "platform/trash_directory_paths.h"

#include <gtest/gtest.h>

#include "scoped_variable.h"

namespace quillfen {
namespace {

using quillfen::testing::ScopedVariable;

TEST(TopTrashName, IsDotTrashOrDotTrashDashDigits) {
  for (const char* name : {".Trash", ".Trash-0", ".Trash-1000", ".Trash-4294967294"}) {
    EXPECT_TRUE(IsTopTrashName(name)) << name;
  }
  for (const char* name : {"Trash", ".trash", ".Trash-", ".Trash-10a", ".Trash-+1", ".Trash- 1", ".Trash1000",
                           ".Trash/", ".Trash-1000/", ".TrashX", ""}) {
    EXPECT_FALSE(IsTopTrashName(name)) << name;
  }
}

TEST(LiesInTrash, TheHomeTrashAndTheTopTrashesOfTheMountsOverThePath) {
  // The mounts are nested, so a trash under /mnt/usb/inner must be recognised although /mnt/usb
  // and / are above it as well.
  const std::vector<std::string> mounts = {"/", "/mnt/usb", "/mnt/usb/inner"};
  const std::string home = "/home/u/.local/share/Trash/";
  struct Case {
    const char* path;
    bool inTrash;
  };
  const Case cases[] = {
      {"/home/u/.local/share/Trash/", true},
      {"/home/u/.local/share/Trash/files/a/", true},
      {"/home/u/.local/share/Trash2/", false},
      {"/home/u/.local/share/", false},
      {"/.Trash/", true},
      {"/.Trash-0/files/", true},
      {"/mnt/usb/.Trash-1000/", true},
      {"/mnt/usb/.Trash/1000/files/", true},
      {"/mnt/usb/inner/.Trash-7/x/", true},
      {"/mnt/usb/dir/.Trash-1000/", false},  // not at a mount's top
      {"/mnt/usb/.Trash-1000x/", false},
      {"/mnt/usbx/.Trash/", false},  // /mnt/usbx is no mount, and / is its top
      {"/mnt/usb/", false},
      {"/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LiesInTrash(c.path, home, mounts), c.inTrash) << c.path;
  // With an empty home trash the answer is false; taken as a prefix, the empty text would match
  // every path.
  EXPECT_FALSE(LiesInTrash("/home/u/.local/share/Trash/", "", mounts));
}

TEST(HomeTrashFolder, FollowsAnAbsoluteXdgDataHomeElseHome) {
  ScopedVariable home("HOME", "/home/someone");
  {
    ScopedVariable data("XDG_DATA_HOME", "/data/here");
    EXPECT_EQ(HomeTrashFolder(), "/data/here/Trash");
  }
  {
    ScopedVariable data("XDG_DATA_HOME", "relative/data");  // invalid, ignored
    EXPECT_EQ(HomeTrashFolder(), "/home/someone/.local/share/Trash");
  }
  // Without the variable the result is the same as with a relative value: the folder under HOME.
  ScopedVariable data("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(HomeTrashFolder(), "/home/someone/.local/share/Trash");
  // The slash at the end of HOME must not appear twice in the result.
  ScopedVariable slashed("HOME", "/home/someone/");
  EXPECT_EQ(HomeTrashFolder(), "/home/someone/.local/share/Trash");
}

}  // namespace
}  // namespace quillfen
