#include "actions/recovery_texts.h"

#include "actions/shown_name.h"

namespace quillfen {

std::string KeptItemText(const KeptItem& item) {
  return "「" + ShownName(item.listedPath) + "」現在位於" + (item.inTrash ? "資源回收筒中的「" : "「") +
         ShownName(item.wherePath) + "」";
}

std::string UnreachableFolderText(std::string_view folder) {
  return "上次在「" + ShownName(folder) + "」的刪除在完成前中斷了，而這個資料夾已不存在或已變更，無法完成。";
}

}  // namespace quillfen
