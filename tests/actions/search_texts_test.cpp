/*
 * Pins the exact wording of the messages for a search's troubles: unreadable folders, with the
 * system's reason when one is known, a failed search and a missing folder.
 */
#include "actions/search_texts.h"

#include <gtest/gtest.h>

#include "system_form.h"

#include <cerrno>

namespace quillfen {
namespace {

TEST(SearchTexts, UnreadableFoldersNameTheFirstOnesReason) {
  EXPECT_EQ(UnreadableFoldersText(2, EACCES), "2 個資料夾無法讀取（權限不足），例如：");
  EXPECT_EQ(UnreadableFoldersText(1, 0), "1 個資料夾無法讀取，例如：");  // no reason known
}

TEST(SearchTexts, AFailedSearchSaysWhy) {
  EXPECT_EQ(FailedSearchText("記憶體不足"), "搜尋失敗：記憶體不足");
  EXPECT_EQ(MissingFolderText("/home/u/missing"), testing::InSystemForm("資料夾不存在：「/home/u/missing」"));
}

}  // namespace
}  // namespace quillfen
