/*
 * Builds the status text of a running search, removal or undo from one progress snapshot, keeping
 * nothing between calls.
 */
#include "actions/progress_texts.h"

#include "core/size_text.h"

namespace quillfen {

std::string SearchingText(const SearchProgress& progress) {
  std::string text = "搜尋中：已讀取 " + std::to_string(progress.foldersRead) + " 個資料夾，找到 " +
                     std::to_string(progress.filesFound) + " 個檔案";
  // Without this test, a search that reads no sizes would show a total it never measured.
  if (progress.bytesKnown) text += "，" + ShortSizeText(progress.bytesFound);
  if (progress.filesInFolders > 0) text += "，資料夾內已讀取 " + std::to_string(progress.filesInFolders) + " 個檔案";
  return text;
}

std::string RemovingText(const RemovalProgress& progress, PassSummary::Kind kind) {
  // Any kind other than Trashed and Restored is worded as a deletion.
  std::string text = kind == PassSummary::Kind::Trashed    ? "丟到資源回收筒中："
                     : kind == PassSummary::Kind::Restored ? "復原中："
                                                           : "刪除中：";
  return text + std::to_string(progress.done) + " / " + std::to_string(progress.total) + " 個檔案，" +
         ShortSizeText(progress.bytesDone) + " / " + ShortSizeText(progress.bytesTotal);
}

}  // namespace quillfen
