/*
 * Checks that MakePrivateFolders builds a whole missing chain, accepts folders already there, and
 * reports failure where a file blocks the way or the path is empty.
 */
#include "platform/private_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(testing::FsPath(path), ec);
}

TEST(WindowsPrivateFolders, MakesEveryMissingFolderOfALongPath) {
  const TempTree tree;
  // The loop adds 22 bytes a turn up to at least 400, well past the classic MAX_PATH of 260, below
  // a non-ASCII name.
  std::string folder = tree.Path("\xe7\x8b\x80\xe6\x85\x8b");  // 狀態
  while (folder.size() < 400) folder += "/quillfen-state-folder";
  ASSERT_TRUE(MakePrivateFolders(folder));
  EXPECT_TRUE(IsFolder(folder));
  EXPECT_TRUE(MakePrivateFolders(folder + "/"));  // there already, a trailing '/' too
  EXPECT_TRUE(MakePrivateFolders(tree.root()));
}

TEST(WindowsPrivateFolders, FailsWhereNoFolderCanBe) {
  const TempTree tree;
  tree.File("file");
  EXPECT_FALSE(MakePrivateFolders(tree.Path("file")));
  EXPECT_FALSE(MakePrivateFolders(tree.Path("file/below")));
  EXPECT_FALSE(MakePrivateFolders(""));
  EXPECT_FALSE(IsFolder(tree.Path("file/below")));
}

}  // namespace
}  // namespace quillfen
