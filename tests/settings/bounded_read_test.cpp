#include "settings/bounded_read.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace std::string_literals;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

TEST(WholeLinesWithinTest, CutsAfterTheLastWholeLine) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"a\nb\nc", 10, "a\nb\nc"},                             // fits: all of it
      {"a\nbb\ncc", 6, "a\nbb\n"},                            // the last line would be cut
      {"a\nbb\ncc", 4, "a\n"},     {"abcdef", 3, ""},         // no line end at all
      {"a\r\nb", 2, ""},                                      // a CR whose LF does not fit ends nothing
      {"a\nb\r\nc", 4, "a\n"},     {"a\rb\rc", 4, "a\rb\r"},  // a lone CR ends a line
      {"a\0b\0c"s, 4, "a\0b\0"s},                             // so does a NUL
      {"a\r\nbc", 3, "a\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeLinesWithin(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
}

TEST(ReadFileBoundedTest, StatesAndBound) {
  TempTree folder;
  EXPECT_EQ(ReadFileBounded(folder.Path("none"), 100).state, FileText::State::kMissing);
  EXPECT_EQ(ReadFileBounded(folder.Path("none/deeper"), 100).state, FileText::State::kMissing);
  folder.Folder("dir");
  EXPECT_EQ(ReadFileBounded(folder.Path("dir"), 100).state, FileText::State::kUnreadable);
  ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0644), 0);
  EXPECT_EQ(ReadFileBounded(folder.Path("fifo"), 100).state, FileText::State::kUnreadable);  // and no hang

  WriteBytes(folder.Path("short"), "[S]\nk=1");
  const FileText whole = ReadFileBounded(folder.Path("short"), 7);
  EXPECT_EQ(whole.state, FileText::State::kRead);
  EXPECT_EQ(whole.bytes, "[S]\nk=1");
  EXPECT_FALSE(whole.truncated);

  const FileText cut = ReadFileBounded(folder.Path("short"), 6);
  EXPECT_EQ(cut.state, FileText::State::kRead);
  EXPECT_EQ(cut.bytes, "[S]\n");
  EXPECT_TRUE(cut.truncated);
}

}  // namespace
}  // namespace quillfen
