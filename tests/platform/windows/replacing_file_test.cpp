/*
 * Drives ReplacingFile and RemoveFileIfThere on real files in a temporary tree. The new text
 * gathers under a fresh name while the target keeps its old bytes, and only Replace puts it in the
 * target's place. The other tests cover the ways out of that order: a fresh name already taken, an
 * object that ends without a replace, and a replace that fails.
 */
#include "platform/replacing_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempTree;
using testing::WriteBytes;

// A path longer than MAX_PATH, with Chinese names, in the program's form.
std::string LongFolder(const TempTree& tree) {
  std::string folder = tree.Path("");
  while (folder.size() < 300) folder += "\xe6\x9a\xab\xe5\xad\x98\xe8\xb3\x87\xe6\x96\x99\xe5\xa4\xbe-0123456789/";
  return folder;
}

TEST(WindowsReplacingFile, WrittenPiecesReplaceTheFileWhole) {
  const TempTree tree;
  // Folder takes a path below the tree's root, so the root is cut off the front of the full path.
  tree.Folder(LongFolder(tree).substr(tree.root().size()));
  for (const std::string& folder : {tree.root(), LongFolder(tree)}) {
    const std::string path = folder + "\xe7\xb4\x80\xe9\x8c\x84";  // 紀錄
    WriteBytes(path, "old");
    ReplacingFile file;
    ASSERT_EQ(file.Create(path + ".fresh"), 0);
    ASSERT_EQ(file.Write("new "), 0);
    ASSERT_EQ(file.Write("text"), 0);
    EXPECT_EQ(ReadBytes(path), "old");  // nothing changes before the replace
    ASSERT_EQ(file.Replace(path), 0);
    EXPECT_EQ(ReadBytes(path), "new text") << path.size();
    EXPECT_FALSE(Exists(path + ".fresh"));
  }
}

TEST(WindowsReplacingFile, ATakenFreshNameIsRefusedAndKept) {
  const TempTree tree;
  WriteBytes(tree.Path("taken"), "someone's");
  ReplacingFile file;
  EXPECT_EQ(file.Create(tree.Path("taken")), EEXIST);
  EXPECT_EQ(ReadBytes(tree.Path("taken")), "someone's");
}

TEST(WindowsReplacingFile, AFileThatNeverReplacesLeavesNothing) {
  const TempTree tree;
  {
    // The inner scope ends the object before the check, since the fresh file is only required to
    // be gone once its writer is.
    ReplacingFile file;
    ASSERT_EQ(file.Create(tree.Path("fresh")), 0);
    ASSERT_EQ(file.Write("half"), 0);
  }
  EXPECT_FALSE(Exists(tree.Path("fresh")));
  // A replace that fails (its folder is gone) leaves nothing either.
  {
    ReplacingFile file;
    ASSERT_EQ(file.Create(tree.Path("fresh")), 0);
    EXPECT_EQ(file.Replace(tree.Path("no such folder/target")), ENOENT);
  }
  EXPECT_FALSE(Exists(tree.Path("fresh")));
}

TEST(WindowsReplacingFile, RemovingSucceedsOnceNothingIsThere) {
  const TempTree tree;
  WriteBytes(tree.Path("there"), "x");
  EXPECT_EQ(RemoveFileIfThere(tree.Path("there")), 0);
  EXPECT_FALSE(Exists(tree.Path("there")));
  EXPECT_EQ(RemoveFileIfThere(tree.Path("there")), 0);
  // Windows reports a missing parent folder with another error than a missing file; both must
  // count as nothing there.
  EXPECT_EQ(RemoveFileIfThere(tree.Path("no folder/there")), 0);
  tree.Folder("a folder");
  // A folder under the name is an error and stays; which error it is stays open.
  EXPECT_NE(RemoveFileIfThere(tree.Path("a folder")), 0);
  EXPECT_TRUE(Exists(tree.Path("a folder")));
}

}  // namespace
}  // namespace quillfen
