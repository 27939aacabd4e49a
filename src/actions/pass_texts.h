#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "actions/pass_summary.h"
#include "core/selected_removal.h"

namespace quillfen {

// What the window and the command line both say of a removal pass or an undo.

// What the pass or undo did, or which earlier pass can be undone: "已將 …
// 丟到資源回收筒", "已永久刪除 …", "已復原 …" with the files left in the trash,
// "上次丟到資源回收筒的 … 可以復原", each with "（已停止）" after a stop. Empty
// when there was none. Files count those inside folder rows; the folders
// are the rows that went whole.
// "已從資源回收筒永久刪除 …" for an emptying, with the items it left alone
// and those that stayed in the trash.
// A pass that skipped rows known to be unremovable adds "，略過 N 個無法刪除的項目",
// and one that left guarded rows "，略過 N 個受保護的項目".
std::string PassSummaryText(const PassSummary& pass);

// "略過 N 個無法刪除的項目": the rows a pass left because they could not go.
std::string SkippedRowsText(std::size_t rows);
// "略過 N 個受保護的項目": the guarded rows a pass left.
std::string GuardedRowsText(std::size_t rows);

// Said after a trash pass: the space it moved is still taken.
inline constexpr std::string_view kStillHeldText = "（仍佔用磁碟空間，直到清空資源回收筒）";
// kStillHeldText after a trash pass that moved anything; else empty. Said
// after the pass's summary, and the first to give way where room is short.
std::string StillHeldNote(const PassSummary& pass);

// What a permanent pass was measured to free: "磁碟可用空間增加 X", or,
// when other writers took more meanwhile, "磁碟可用空間減少 X：期間另有寫入";
// empty where nothing was measured. The command line says it on a line of
// its own after the summary, and only on a terminal: the summary, which
// scripts compare, never holds it.
std::string FreeSpaceGainText(const PassSummary& pass);
// The same in brackets, after the summary in the window's status line.
std::string FreeSpaceGainNote(const PassSummary& pass);

// Said when there is no last trash pass to empty.
inline constexpr std::string_view kNothingToEmptyText = "沒有上次丟到資源回收筒的項目可以清除";

// The question asked before the last trash pass's items are deleted for
// good in the trash, counted as its record counts them.
std::string EmptyQuestion(const SavedPassSummary& pass);

// The question asked before the selected rows are deleted for good, counted
// as the pass's outcome counts them, with the disk space that frees.
std::string DeleteQuestion(const RemovalSize& size);

}  // namespace quillfen
