#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "actions/search_plan.h"

namespace quillfen {

// What the window and the command line both say of a search.

// The refusals of a search, as the user reads them.
inline constexpr std::string_view kNoFolderMessage = "請先選擇要搜尋的資料夾 !";
inline constexpr std::string_view kNoTypeMessage = "請至少選取一種要搜尋的檔案類型 !";
// "資料夾不存在：「FOLDER」"
std::string MissingFolderText(std::string_view folder);
std::string SearchRefusalText(const SearchRefusal& refusal);

// "搜尋失敗：" and why (the reason may come from the file system, in its bytes).
std::string FailedSearchText(std::string_view reason);

// A search of a folder inside a trash, which searched nothing.
inline constexpr std::string_view kStartInTrashText = "搜尋的資料夾位於資源回收筒內，不搜尋資源回收筒";

// "N 個資料夾無法讀取（REASON），例如：", the reason being that of the folder
// named next (`error`, the errno value; none said when unknown).
std::string UnreadableFoldersText(std::uint64_t count, int error);

// "因專案仍在使用而略過 N 列": the rows an idle filter left out.
std::string HeldBackActiveText(std::uint64_t rows);

}  // namespace quillfen
