#pragma once

#include <cstdint>
#include <string>

namespace quillfen {

// Words the window's status line and the command line both say, so that
// they say them alike.

// "N 個檔案", or, where the list holds folder rows (`namingFolders`),
// "N 個檔案與 M 個資料夾".
std::string FilesAndFoldersText(std::uint64_t files, std::uint64_t folders, bool namingFolders);

// "搜尋已停止", and, when the stop cut the count of matched folders short,
// that they were left out.
std::string StoppedSearchText(std::uint64_t foldersUncounted);

}  // namespace quillfen
