#pragma once

#include <string>

#include "actions/pass_summary.h"
#include "core/removal_pass.h"
#include "core/search_run.h"

namespace quillfen {

// What a running job has done, as both front ends show it while it runs
// (the window's status line puts the folder being read after the search's).

// "搜尋中：已讀取 N 個資料夾，找到 M 個檔案，SIZE" (without "，SIZE" for a
// search that reads no size), and, inside a large
// matched folder where nothing is found for a while, how many of its files
// were read, which shows the search is moving.
std::string SearchingText(const SearchProgress& progress);

// "刪除中：", "丟到資源回收筒中：" or "復原中：" (for `kind` Deleted, Trashed or
// Restored), then the files done of the files given and their sizes.
std::string RemovingText(const RemovalProgress& progress, PassSummary::Kind kind);

}  // namespace quillfen
