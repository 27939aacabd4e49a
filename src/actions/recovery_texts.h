#pragma once

#include <string>
#include <string_view>

#include "platform/removal_recovery.h"

namespace quillfen {

// What a start says of the passes a kill or a crash cut short
// (RecoverRemovals), as both front ends say it; each lays the sentences out
// its own way (the window in one box, the command line a line each).

// Heads the items that could not go back under their names, each then told
// by KeptItemText.
inline constexpr std::string_view kKeptItemsHeading =
    "上次的刪除在完成前中斷了。下列項目不是列出的檔案，原名又已被占用，無法放回原處：";

// "「LISTED」現在位於「WHERE」", or "…現在位於資源回收筒中的「WHERE」" for an
// item in the trash; the paths in their own bytes.
std::string KeptItemText(const KeptItem& item);

// A pass whose start folder `folder` cannot be reached now: its journal
// waits, and a later start finishes it once the folder is back.
std::string UnreachableFolderText(std::string_view folder);

}  // namespace quillfen
