#include "platform/locked_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_handle.h"
#include "platform/write_all.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

// While its writer holds it, a journal cannot be taken by a reader; once
// the writer is gone it can, whole, and a reader that has it keeps a new
// writer of the same name out.
TEST(WindowsLockedFile, AWritersFileIsTakenOnlyOnceItIsClosed) {
  const TempTree tree;
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  ASSERT_TRUE(folder.ok());
  FileHandle writer;
  bool openedFirst = false;
  ASSERT_EQ(CreateLockedFile(tree.Path("journal"), writer, [&] { openedFirst = true; }), 0);
  EXPECT_TRUE(openedFirst);
  ASSERT_TRUE(WriteAll(writer.native(), "step one\n"));
  EXPECT_FALSE(LockIdleFile(folder.native(), "journal").ok());
  // Plain readers (a test, an editor) may still look at it.
  EXPECT_EQ(testing::ReadBytes(tree.Path("journal")), "step one\n");

  writer = FileHandle();
  const FileHandle reader = LockIdleFile(folder.native(), "journal");
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(ReadWholeFile(reader.native(), 1000), "step one\n");
  FileHandle second;
  EXPECT_NE(CreateLockedFile(tree.Path("journal"), second), 0);
  EXPECT_EQ(testing::ReadBytes(tree.Path("journal")), "step one\n");
}

TEST(WindowsLockedFile, ALeftNameIsReplacedAndOnlyWholeFilesAreRead) {
  const TempTree tree;
  testing::WriteBytes(tree.Path("journal"), "an older writer's");
  FileHandle writer;
  ASSERT_EQ(CreateLockedFile(tree.Path("journal"), writer), 0);
  writer = FileHandle();
  EXPECT_EQ(testing::ReadBytes(tree.Path("journal")), "");

  testing::WriteBytes(tree.Path("big"), std::string(5000, 'x'));
  tree.Folder("folder");
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  const FileHandle big = LockIdleFile(folder.native(), "big");
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(ReadWholeFile(big.native(), 5000), std::string(5000, 'x'));
  EXPECT_EQ(ReadWholeFile(big.native(), 4999), std::nullopt);
  EXPECT_FALSE(LockIdleFile(folder.native(), "folder").ok());
  EXPECT_FALSE(LockIdleFile(folder.native(), "none").ok());
}

}  // namespace
}  // namespace quillfen
