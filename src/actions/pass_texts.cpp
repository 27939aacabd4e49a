/*
 * Puts pass summaries and the questions asked before a deletion into words. WhatWent gives the
 * shared wording for counts and size, and PassSummaryText adds a clause for each count that is not
 * zero.
 */
#include "actions/pass_texts.h"

#include "actions/summary_texts.h"
#include "core/size_text.h"

namespace quillfen {
namespace {

// "N 個檔案" or "N 個檔案與 M 個資料夾", then the bytes in brackets.
std::string WhatWent(std::uint64_t files, std::uint64_t folders, std::uint64_t bytes) {
  return FilesAndFoldersText(files, folders, folders > 0) + "（" + ShortSizeText(bytes) + "）";
}

}  // namespace

std::string PassSummaryText(const PassSummary& pass) {
  const std::string what = WhatWent(pass.files, pass.folders, pass.bytes);
  std::string text;
  switch (pass.kind) {
    case PassSummary::Kind::None:
      // Returns at once, so none of the clauses below can follow an empty text.
      return {};
    case PassSummary::Kind::Trashed:
      text = "已將 " + what + "丟到資源回收筒";
      break;
    case PassSummary::Kind::Deleted:
      text = "已永久刪除 " + what;
      break;
    case PassSummary::Kind::Restored:
      text = "已復原 " + what;
      break;
    case PassSummary::Kind::Offered:
      text = "上次丟到資源回收筒的 " + what + "可以復原";
      break;
    case PassSummary::Kind::Emptied:
      text = "已從資源回收筒永久刪除 " + what;
      break;
  }
  if (pass.leftAlone > 0) {
    text += "，" + std::to_string(pass.leftAlone) + " 個項目已不在資源回收筒中或已換成別的項目，未變更";
  }
  if (pass.leftInTrash > 0) {
    text += "，" + std::to_string(pass.leftInTrash) + " 個項目無法刪除，仍留在資源回收筒中";
  }
  if (pass.skipped > 0) text += "，" + SkippedRowsText(pass.skipped);
  if (pass.guarded > 0) text += "，" + GuardedRowsText(pass.guarded);
  if (pass.notRestored > 0) text += "，" + std::to_string(pass.notRestored) + " 個檔案無法復原，仍留在資源回收筒中";
  // Comes last, so that the stop mark closes the whole sentence, after any clause on what was
  // left.
  if (pass.stopped) text += "（已停止）";
  return text;
}

std::string StillHeldNote(const PassSummary& pass) {
  // Folders count too: a pass that moved one empty folder has 0 files and 1 folder, and still gets
  // the note.
  if (pass.kind != PassSummary::Kind::Trashed || pass.files + pass.folders == 0) return {};
  return std::string(kStillHeldText);
}

std::string FreeSpaceGainText(const PassSummary& pass) {
  // Tests whether a gain was measured, not its value, so a measured 0 is still reported, as
  // growth.
  if (pass.kind != PassSummary::Kind::Deleted || !pass.freeSpaceGain) return {};
  const std::int64_t gain = *pass.freeSpaceGain;
  if (gain >= 0) return "磁碟可用空間增加 " + ShortSizeText(static_cast<std::uint64_t>(gain));
  // Negating INT64_MIN would overflow, so 1 is added before the negation and again after it, as
  // unsigned: -1 gives 0, then 1, and INT64_MIN gives 2^63.
  return "磁碟可用空間減少 " + ShortSizeText(static_cast<std::uint64_t>(-(gain + 1)) + 1) + "：期間另有寫入";
}

std::string FreeSpaceGainNote(const PassSummary& pass) {
  const std::string text = FreeSpaceGainText(pass);
  // An empty text stays empty rather than becoming a bare pair of brackets.
  return text.empty() ? text : "（" + text + "）";
}

std::string EmptyQuestion(const SavedPassSummary& pass) {
  return "確定要從資源回收筒永久刪除上次丟入的 " + WhatWent(pass.files, pass.folders, pass.bytes) +
         "嗎？此動作無法復原。";
}

std::string SkippedRowsText(std::size_t rows) { return "略過 " + std::to_string(rows) + " 個無法刪除的項目"; }

std::string GuardedRowsText(std::size_t rows) { return "略過 " + std::to_string(rows) + " 個受保護的項目"; }

std::string DeleteQuestion(const RemovalSize& size) {
  // The size in brackets is the rows' counted bytes; the one after it is size.freed, which may
  // differ.
  return "確定要永久刪除 " + WhatWent(size.files, size.folders, size.bytes) + "，可釋放 " + ShortSizeText(size.freed) +
         " 嗎？此動作無法復原。";
}

}  // namespace quillfen
