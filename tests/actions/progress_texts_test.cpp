#include "actions/progress_texts.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

TEST(SearchingText, CountsWhatTheSearchReadAndFound) {
  EXPECT_EQ(SearchingText({.foldersRead = 2, .filesFound = 3, .bytesFound = 1536, .currentFolder = {}}),
            "搜尋中：已讀取 2 個資料夾，找到 3 個檔案，1.5 KB");
  // Inside a large matched folder nothing is found for a while.
  EXPECT_EQ(
      SearchingText({.foldersRead = 9, .filesFound = 0, .bytesFound = 0, .currentFolder = {}, .filesInFolders = 40000}),
      "搜尋中：已讀取 9 個資料夾，找到 0 個檔案，0 B，資料夾內已讀取 40000 個檔案");
  // A search that reads no size says none.
  EXPECT_EQ(SearchingText({.foldersRead = 2, .filesFound = 3, .bytesFound = 0, .bytesKnown = false, .currentFolder = {}}),
            "搜尋中：已讀取 2 個資料夾，找到 3 個檔案");
}

TEST(RemovingText, NamesWhatThePassDoesThenItsCounts) {
  const RemovalProgress half{.done = 2, .total = 4, .bytesDone = 10, .bytesTotal = 2048};
  const struct {
    PassSummary::Kind kind;
    const char* text;
  } cases[] = {
      {PassSummary::Kind::Deleted, "刪除中：2 / 4 個檔案，10 B / 2.0 KB"},
      {PassSummary::Kind::Trashed, "丟到資源回收筒中：2 / 4 個檔案，10 B / 2.0 KB"},
      // An undo says it puts back, on a terminal as in the window.
      {PassSummary::Kind::Restored, "復原中：2 / 4 個檔案，10 B / 2.0 KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(RemovingText(half, c.kind), c.text);
}

}  // namespace
}  // namespace quillfen
