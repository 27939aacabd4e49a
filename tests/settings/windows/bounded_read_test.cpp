/*
 * Checks a size-limited file read by the state, bytes and truncation flag it returns, for missing
 * paths, a folder, a device, and a text below and above the limit.
 */
#include "settings/bounded_read.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

TEST(WindowsBoundedRead, ReadsAFileWithinItsLimitAndTellsWhatCannotBeRead) {
  const TempTree tree;
  EXPECT_EQ(ReadFileBounded(tree.Path("none"), 100).state, FileText::State::kMissing);
  EXPECT_EQ(ReadFileBounded(tree.Path("none/deeper"), 100).state, FileText::State::kMissing);
  tree.Folder("dir");
  EXPECT_EQ(ReadFileBounded(tree.Path("dir"), 100).state, FileText::State::kUnreadable);
  EXPECT_EQ(ReadFileBounded("NUL", 100).state, FileText::State::kUnreadable);  // a device: no hang
  const std::string path = tree.Path("\xe8\xa8\xad\xe5\xae\x9a.ini");
  testing::WriteBytes(path, "a=1\r\nb=2\r\n");
  const FileText whole = ReadFileBounded(path, 100);
  EXPECT_EQ(whole.state, FileText::State::kRead);
  EXPECT_EQ(whole.bytes, "a=1\r\nb=2\r\n");
  EXPECT_FALSE(whole.truncated);
  // Seven of the ten bytes end at b=, inside the second line; the result is cut back to the last
  // whole line, five bytes.
  const FileText cut = ReadFileBounded(path, 7);
  EXPECT_EQ(cut.bytes, "a=1\r\n");
  EXPECT_TRUE(cut.truncated);
}

}  // namespace
}  // namespace quillfen
