/*
 * Checks how ReadFileBounded tells missing, unreadable and readable paths apart, and what it
 * returns when a file just fits the bound or exceeds it by one byte.
 */
#include "settings/bounded_read.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

TEST(ReadFileBoundedTest, StatesAndBound) {
  TempTree folder;
  EXPECT_EQ(ReadFileBounded(folder.Path("none"), 100).state, FileText::State::kMissing);
  EXPECT_EQ(ReadFileBounded(folder.Path("none/deeper"), 100).state, FileText::State::kMissing);
  folder.Folder("dir");
  EXPECT_EQ(ReadFileBounded(folder.Path("dir"), 100).state, FileText::State::kUnreadable);
  // Nothing opens the other end, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0644), 0);
  EXPECT_EQ(ReadFileBounded(folder.Path("fifo"), 100).state, FileText::State::kUnreadable);  // and no hang

  WriteBytes(folder.Path("short"), "[S]\nk=1");
  const FileText whole = ReadFileBounded(folder.Path("short"), 7);
  EXPECT_EQ(whole.state, FileText::State::kRead);
  EXPECT_EQ(whole.bytes, "[S]\nk=1");
  EXPECT_FALSE(whole.truncated);

  // The first six bytes are "[S]\nk=", but the line that was cut is dropped whole, which leaves
  // four.
  const FileText cut = ReadFileBounded(folder.Path("short"), 6);
  EXPECT_EQ(cut.state, FileText::State::kRead);
  EXPECT_EQ(cut.bytes, "[S]\n");
  EXPECT_TRUE(cut.truncated);
}

}  // namespace
}  // namespace quillfen
