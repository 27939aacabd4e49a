#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// The two refusals of a search, shown to the user as they stand.
inline constexpr std::string_view kNoFolderMessage = "請先選擇要搜尋的資料夾 !";
inline constexpr std::string_view kNoTypeMessage = "請至少選取一種要搜尋的檔案類型 !";

// The folder text as the start of every row's path: with a trailing '/'.
std::string WithTrailingSeparator(std::string_view folder);

// Cuts a ";"-separated custom mask list into items. Blanks and line breaks
// before an item are skipped; an item ends at ';', CR, LF or the end; quotes
// (single or double) protect what they enclose and stay in the item; empty
// items are dropped; trailing blanks stay on an item (callers trim).
std::vector<std::string> SplitCustomTypes(std::string_view text);

}  // namespace quillfen
