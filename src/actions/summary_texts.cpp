/*
 * Words the counts of a list and the notice of a stopped search, each with a second part added
 * only when its argument asks for it.
 */
#include "actions/summary_texts.h"

namespace quillfen {

std::string FilesAndFoldersText(std::uint64_t files, std::uint64_t folders, bool namingFolders) {
  std::string text = std::to_string(files) + " 個檔案";
  if (namingFolders) text += "與 " + std::to_string(folders) + " 個資料夾";
  return text;
}

std::string StoppedSearchText(std::uint64_t foldersUncounted) {
  std::string text = "搜尋已停止";
  if (foldersUncounted > 0) text += "，" + std::to_string(foldersUncounted) + " 個資料夾未計算完成，未列出";
  return text;
}

}  // namespace quillfen
