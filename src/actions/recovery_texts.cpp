#include "actions/recovery_texts.h"

namespace quillfen {

std::string KeptItemText(const KeptItem& item) {
  return "「" + item.listedPath + "」現在位於" + (item.inTrash ? "資源回收筒中的「" : "「") + item.wherePath + "」";
}

std::string UnreachableFolderText(std::string_view folder) {
  return "上次在「" + std::string(folder) + "」的刪除在完成前中斷了，而這個資料夾已不存在或已變更，無法完成。";
}

}  // namespace quillfen
