#include "actions/row_output.h"

#include <gtest/gtest.h>

#include "system_form.h"

#include <string>

namespace quillfen {
namespace {

// The golden files hold a search's rows; these are the JSON rows they do not:
// a folder holding a mount point, and a folder row of --undo, which knows no
// contents.
TEST(RowOutput, JsonFolderRowsWithAndWithoutTheirContents) {
  std::string out;
  const FolderContents mounted{.files = 3, .folders = 1, .holdsMount = true};
  AppendRow(out, OutputForm::kJson, "/a/b/", 7, &mounted);
  AppendRow(out, OutputForm::kJson, "/a/c/", 0);
  AppendRow(out, OutputForm::kJson, "/a/c", 18446744073709551615u, &mounted);
  EXPECT_EQ(out, testing::JsonInSystemForm(
                     "{\"path\":\"/a/b/\",\"bytes\":7,\"folder\":true,\"files\":3,\"folders\":1,\"mount\":true}\n"
                     "{\"path\":\"/a/c/\",\"bytes\":0,\"folder\":true}\n"
                     "{\"path\":\"/a/c\",\"bytes\":18446744073709551615}\n"));
}

// The time's two keys end a row; its text only within the years ISO 8601
// writes in four digits, and neither key for a row without a time.
TEST(RowOutput, JsonModificationTimeAtItsEdges) {
  const struct {
    std::int64_t seconds;
    std::string keys;
  } cases[] = {
      {1'798'761'599, ",\"modified\":1798761599,\"modified_utc\":\"2026-12-31T23:59:59Z\""},
      {-62'167'219'200, ",\"modified\":-62167219200,\"modified_utc\":\"0000-01-01T00:00:00Z\""},
      {253'402'300'799, ",\"modified\":253402300799,\"modified_utc\":\"9999-12-31T23:59:59Z\""},
      {253'402'300'800, ",\"modified\":253402300800"},
      {kUnknownModified + 1, ",\"modified\":-9223372036854775807"},
      {kUnknownModified, ""},
  };
  for (const auto& [seconds, keys] : cases) {
    std::string out;
    AppendRow(out, OutputForm::kJson, "/a/b/", 7, nullptr, Guard::KeepFile, std::nullopt, seconds);
    EXPECT_EQ(out, testing::JsonInSystemForm("{\"path\":\"/a/b/\",") +
                       "\"bytes\":7,\"folder\":true,\"guard\":\"keep-file\"" + keys + "}\n")
        << seconds;
    out.clear();
    AppendRow(out, OutputForm::kLines, "/a/c", 7, nullptr, Guard::None, std::nullopt, seconds);
    EXPECT_EQ(out, testing::InSystemForm("7\t/a/c\n"));
  }
}

TEST(RowOutput, JsonTotalAfterTheRows) {
  std::string out = "x\n";
  AppendTotal(out, OutputForm::kJson, 0, 0, 0);
  AppendTotal(out, OutputForm::kNul, 1, 2, 3);
  EXPECT_EQ(out, "x\n{\"files\":0,\"folders\":0,\"bytes\":0}\n");
}

}  // namespace
}  // namespace quillfen
