/*
 * Pins the wording of file and folder counts: with the flag true even zero folders are named, and
 * a stop that left out none gives no count.
 */
#include "actions/summary_texts.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

TEST(FilesAndFoldersText, NamesFoldersOnlyWhereTheListHoldsThem) {
  EXPECT_EQ(FilesAndFoldersText(3, 0, false), "3 個檔案");
  EXPECT_EQ(FilesAndFoldersText(3, 0, true), "3 個檔案與 0 個資料夾");
  EXPECT_EQ(FilesAndFoldersText(0, 2, true), "0 個檔案與 2 個資料夾");
}

TEST(StoppedSearchText, SaysWhatAStopLeftOut) {
  EXPECT_EQ(StoppedSearchText(0), "搜尋已停止");
  EXPECT_EQ(StoppedSearchText(4), "搜尋已停止，4 個資料夾未計算完成，未列出");
}

}  // namespace
}  // namespace quillfen
