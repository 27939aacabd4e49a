#include "actions/row_output.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(out,
            "{\"path\":\"/a/b/\",\"bytes\":7,\"folder\":true,\"files\":3,\"folders\":1,\"mount\":true}\n"
            "{\"path\":\"/a/c/\",\"bytes\":0,\"folder\":true}\n"
            "{\"path\":\"/a/c\",\"bytes\":18446744073709551615}\n");
}

TEST(RowOutput, JsonTotalAfterTheRows) {
  std::string out = "x\n";
  AppendTotal(out, OutputForm::kJson, 0, 0, 0);
  AppendTotal(out, OutputForm::kNul, 1, 2, 3);
  EXPECT_EQ(out, "x\n{\"files\":0,\"folders\":0,\"bytes\":0}\n");
}

}  // namespace
}  // namespace quillfen
