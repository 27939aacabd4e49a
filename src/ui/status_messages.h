#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/removal_pass.h"
#include "core/search_run.h"
#include "jobs/job_controller.h"

namespace quillfen {

// The status line's sentences. Each comes in two parts: the text itself and a
// path that follows it, which the line elides in the middle to fit.
struct StatusText {
  QString text;
  QString path;
};

StatusText SearchProgressText(const SearchProgress& progress);
// A removal pass going to the trash or deleting for good, or an undo.
StatusText RemovalProgressText(const RemovalProgress& progress, PassSummary::Kind kind);
StatusText SortingText();
// What the last removal pass or undo did; empty when there was none.
QString PassText(const PassSummary& pass);
// "搜尋失敗：" and why, as the status line and the error box say it.
QString SearchFailureText(const std::string& reason);
// "排序失敗：" and why: a sort that failed left the rows in their order.
QString SortFailureText(const std::string& reason);
// "無法啟動背景工作：" and why: a job that could not start changed nothing.
QString JobStartFailureText(const std::string& reason);
// What the last pass did, the list's and the selection's totals, and what
// the last search could not read; after a failed search, which lists
// nothing, only that it failed and why.
StatusText TotalsText(std::size_t rows, std::uint64_t bytes, std::size_t selected, std::uint64_t selectedBytes,
                      const SearchSummary& search, const PassSummary& pass = {});

}  // namespace quillfen
