/*
 * Runs MakePrivateFolders on a temporary tree and reads back the mode of each level, with and
 * without a link on the way, then gives it paths that must yield false.
 */
#include "platform/private_folders.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::TempTree;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // A failed stat is recorded without ending the test, and the zeroed struct then yields mode 0,
  // which matches none of the expected modes.
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(MakePrivateFoldersTest, MakesWhatIsMissingForItsOwnerOnly) {
  TempTree tree;
  tree.Folder("kept");
  ::chmod(tree.Path("kept").c_str(), 0755);
  ASSERT_TRUE(MakePrivateFolders(tree.Path("kept/a/b/c")));
  EXPECT_EQ(ModeOf(tree.Path("kept")), 0755u);  // what was there stays as it was
  for (const char* made : {"kept/a", "kept/a/b", "kept/a/b/c"}) EXPECT_EQ(ModeOf(tree.Path(made)), 0700u) << made;
  EXPECT_TRUE(MakePrivateFolders(tree.Path("kept/a/b/c")));  // already there

  tree.Folder("real");
  tree.Link("real", "link");
  EXPECT_TRUE(MakePrivateFolders(tree.Path("link/d")));  // a link to a folder is a folder
  EXPECT_EQ(ModeOf(tree.Path("real/d")), 0700u);
}

TEST(MakePrivateFoldersTest, FailsWhereNoFolderCanBe) {
  TempTree tree;
  tree.File("file");
  EXPECT_FALSE(MakePrivateFolders(tree.Path("file")));
  // A regular file in the middle of the path blocks creation just as one at its end does.
  EXPECT_FALSE(MakePrivateFolders(tree.Path("file/below")));
  EXPECT_FALSE(MakePrivateFolders(""));
}

}  // namespace
}  // namespace quillfen
