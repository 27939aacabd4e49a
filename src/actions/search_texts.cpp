/*
 * Builds the messages about a search that was refused, failed or left something out. Names go
 * through ShownName, so a control character in one cannot break the line.
 */
#include "actions/search_texts.h"

#include "actions/folder_read_texts.h"
#include "actions/shown_name.h"

namespace quillfen {

std::string MissingFolderText(std::string_view folder) { return "資料夾不存在：「" + ShownName(folder) + "」"; }

std::string SearchRefusalText(const SearchRefusal& refusal) {
  switch (refusal.kind) {
    case SearchRefusal::Kind::NoFolder:
      return std::string(kNoFolderMessage);
    case SearchRefusal::Kind::NoType:
      return std::string(kNoTypeMessage);
    case SearchRefusal::Kind::MissingFolder:
      break;
  }
  // Serves MissingFolder, the one kind that needs the folder's name.
  return MissingFolderText(refusal.folder);
}

std::string FailedSearchText(std::string_view reason) { return "搜尋失敗：" + std::string(reason); }

std::string UnreadableFoldersText(std::uint64_t count, int error) {
  std::string text = std::to_string(count) + " 個資料夾無法讀取";
  const std::string reason = FolderReadReason(error);
  // An empty reason drops the brackets too: "3 個資料夾無法讀取，例如：".
  if (!reason.empty()) text += "（" + reason + "）";
  return text + "，例如：";
}

std::string HeldBackActiveText(std::uint64_t rows) {
  return "因專案仍在使用而略過 " + std::to_string(rows) + " 列";
}

}  // namespace quillfen
