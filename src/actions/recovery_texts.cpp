/*
 * Words the start-up messages about interrupted passes, with each path put through ShownName
 * before it goes between the quotation marks.
 */
#include "actions/recovery_texts.h"

#include "actions/shown_name.h"

namespace quillfen {

std::string KeptItemText(const KeptItem& item) {
  return "「" + ShownName(item.listedPath) + "」現在位於" + (item.inTrash ? "資源回收筒中的「" : "「") +
         ShownName(item.wherePath) + "」";
}

std::string UnreachableFolderText(std::string_view folder) {
  return "上次在「" + ShownName(folder) +
         "」的刪除在完成前中斷了，而這個資料夾目前無法存取（已改名、已卸載或已變更）；資料夾回到原處後，下次啟動時會完"
         "成。";
}

}  // namespace quillfen
