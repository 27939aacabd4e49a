#pragma once

#include <string_view>

namespace quillfen {

// The two refusals of a search, shown to the user as they stand.
inline constexpr std::string_view kNoFolderMessage = "請先選擇要搜尋的資料夾 !";
inline constexpr std::string_view kNoTypeMessage = "請至少選取一種要搜尋的檔案類型 !";

}  // namespace quillfen
