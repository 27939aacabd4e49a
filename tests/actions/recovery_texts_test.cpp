/*
 * Checks what the user is told about items a removal left somewhere else, and about a folder whose
 * interrupted removal has to wait. The expected sentences are written in one form and passed
 * through InSystemForm before the comparison.
 */
#include "actions/recovery_texts.h"

#include <gtest/gtest.h>

#include "system_form.h"

#include <string>

namespace quillfen {
namespace {

TEST(RecoveryTexts, AKeptItemSaysWhereItIsNow) {
  struct Case {
    KeptItem item;
    std::string text;
  };
  // The inTrash flag alone decides whether the sentence mentions the trash; it is not worked out
  // from wherePath. A folder keeps its closing '/' in the listed path.
  const Case cases[] = {
      {{.listedPath = "/p/a.obj", .wherePath = "/home/u/.local/share/Trash/files/a.obj", .inTrash = true},
       "「/p/a.obj」現在位於資源回收筒中的「/home/u/.local/share/Trash/files/a.obj」"},
      {{.listedPath = "/p/sub/b.obj", .wherePath = "/p/sub/.quillfen-removing-00ab-3", .inTrash = false},
       "「/p/sub/b.obj」現在位於「/p/sub/.quillfen-removing-00ab-3」"},
      // A name that is not UTF-8 keeps its bytes.
      {{.listedPath = "/p/b\xFF.obj", .wherePath = "/p/.quillfen-removing-00ab-4", .inTrash = false},
       "「/p/b\\xff.obj」現在位於「/p/.quillfen-removing-00ab-4」"},
      // A folder row, as its pass listed it.
      {{.listedPath = "/p/node_modules/", .wherePath = "/t/.Trash-1000/files/node_modules.2", .inTrash = true},
       "「/p/node_modules/」現在位於資源回收筒中的「/t/.Trash-1000/files/node_modules.2」"},
  };
  // The listed path is added to a failure to tell which case broke.
  for (const Case& c : cases) EXPECT_EQ(KeptItemText(c.item), testing::InSystemForm(c.text)) << c.item.listedPath;
}

TEST(RecoveryTexts, AnUnreachableFolderIsNamedAsWaiting) {
  EXPECT_EQ(UnreachableFolderText("/gone/"),
            testing::InSystemForm("上次在「/gone/"
            "」的刪除在完成前中斷了，而這個資料夾目前無法存取（已改名、已卸載或已變更）；資料夾回到原處後，下次啟動時會"
            "完成。"));
  // The byte 0xFE is shown as the four characters \xfe.
  EXPECT_EQ(UnreachableFolderText("/g\xFE/"),
            testing::InSystemForm("上次在「/g\\xfe/"
            "」的刪除在完成前中斷了，而這個資料夾目前無法存取（已改名、已卸載或已變更）；資料夾回到原處後，下次啟動時會"
            "完成。"));
}

}  // namespace
}  // namespace quillfen
