/*
 * Turns removal errors into the sentences shown to the user. RemovalFailureText passes words that
 * are already complete straight through and hands a typed error to RemovalErrorText, which opens
 * the sentence by action and lets Reason end it. Reason sends errno values to SystemReason and
 * most other causes to CauseReason. SystemReason itself falls back on CauseReason for the few
 * errno values that share a cause's wording, so each such sentence is written once.
 */
#include "actions/removal_texts.h"

#include <cerrno>
#include <variant>

#include "actions/shown_name.h"
#include "core/system_reason.h"
#include "platform/error_codes.h"

namespace quillfen {
namespace {

// The reason for a cause no errno value names, or for an errno value that
// platform gives a meaning of its own.
std::string_view CauseReason(RemovalCause cause) {
  switch (cause) {
    case RemovalCause::kNotListedFile:
      return "檔案在搜尋後已變更";
    case RemovalCause::kStartFolderChanged:
      return "搜尋的資料夾在搜尋後已變更";
    case RemovalCause::kNotInStartFolder:
      return "路徑不在搜尋的資料夾內";
    case RemovalCause::kNotInJournal:
      return "檔案不在這次刪除的日誌中";
    case RemovalCause::kNoTrash:
      return "這個檔案系統上沒有可用的資源回收筒";
    case RemovalCause::kTrashNotPrivate:
      return "此檔案系統的資源回收筒不屬於您，或其他使用者也能存取";
    case RemovalCause::kHomeTrashNotPrivate:
      return "家目錄中的資源回收筒不屬於您，或無法設為只有您能存取";
    case RemovalCause::kIsMountPoint:
      return "資料夾本身是掛載點（另一個檔案系統，或掛載到這裡的資料夾）";
    case RemovalCause::kHoldsMount:
      return "資料夾內含另一個檔案系統的掛載點";
    case RemovalCause::kHoldsTrash:
      return "資料夾內含資源回收筒本身";
    case RemovalCause::kStopped:
      return "已停止";
    case RemovalCause::kPlaceTaken:
      return "原位置已有同名的項目";
    case RemovalCause::kOriginalFolderChanged:
      return "原本的資料夾已不存在或已變更";
    case RemovalCause::kNoLongerInTrash:
      return "資源回收筒中已沒有這個檔案";
    case RemovalCause::kMountMet:
      return "這是刪除期間新出現的掛載點，沒有進入";
    // These have no fixed sentence. Reason words kSystem, kJournalFailed and kKeptAs from the
    // error's other fields before it would come here; kNone adds nothing after the sentence's
    // colon.
    case RemovalCause::kNone:
    case RemovalCause::kSystem:
    case RemovalCause::kJournalFailed:
    case RemovalCause::kKeptAs:
      break;
  }
  return {};
}

std::string Reason(const RemovalError& error) {
  switch (error.cause) {
    case RemovalCause::kSystem:
      return SystemReason(error.code);
    case RemovalCause::kJournalFailed:
      return "無法寫入刪除日誌「" + ShownName(error.journal) + "」：" + SystemReason(error.code);
    // Starts with the changed-file reason, then says where the item is now; the action picks
    // whether it was put in the trash or only moved aside.
    case RemovalCause::kKeptAs:
      return std::string(CauseReason(RemovalCause::kNotListedFile)) +
             (error.action == RemovalAction::kTrash
                  ? "；放進資源回收筒的項目不是列出的檔案，原名又已被占用，它現在位於「"
                  : "；移開的項目不是列出的檔案，原名又已被占用，它現在位於「") +
             ShownName(error.keptAs) + "」";
    // The trailing '/' marks a folder row: "/a/b" gets the file wording, "/a/b/" the folder one
    // from CauseReason.
    case RemovalCause::kIsMountPoint:
      // A file row can be one too: another file mounted over it.
      if (!error.path.ends_with('/')) return "檔案本身是掛載點（另一個檔案掛載在這裡）";
      return std::string(CauseReason(error.cause));
    default:
      return std::string(CauseReason(error.cause));
  }
}

}  // namespace

std::string SystemReason(int code) {
  switch (code) {
    case ENOENT:
      return "找不到檔案";
    case ESTALE:
      return std::string(CauseReason(RemovalCause::kNotListedFile));
    case EXDEV:
      return std::string(CauseReason(RemovalCause::kNoTrash));
    case EUSERS:
      return std::string(CauseReason(RemovalCause::kTrashNotPrivate));
    case EKEYREJECTED:
      return std::string(CauseReason(RemovalCause::kHomeTrashNotPrivate));
    default:
      return SystemErrorReason(code);
  }
}

std::string RemovalErrorText(const RemovalError& error) {
  std::string text;
  switch (error.action) {
    case RemovalAction::kDelete:
      text = "無法刪除「" + ShownName(error.path) + "」：";
      break;
    case RemovalAction::kTrash:
      text = "無法將「" + ShownName(error.path) + "」丟到資源回收筒：";
      break;
    case RemovalAction::kRestore:
      text = "無法復原「" + ShownName(error.path) + "」：";
      break;
  }
  text += Reason(error);
  // For kKeptAs, Reason has already named the present place, so adding this clause would say it
  // twice. With any other cause, a non-empty keptAs comes as a second clause after the reason.
  if (error.cause != RemovalCause::kKeptAs && !error.keptAs.empty()) {
    text += "；資料夾的原名已被占用，它現在位於「" + ShownName(error.keptAs) + "」";
  }
  return text;
}

std::string RemovalFailureText(const RemovalFailure& failure) {
  if (const auto* error = std::get_if<RemovalError>(&failure.error)) return RemovalErrorText(*error);
  // Reached only when the failure holds no RemovalError. Its string is shown as it is, without a
  // prefix; a further alternative in the variant would make this std::get throw.
  return std::get<std::string>(failure.error);
}

std::string RecordFailureText(std::string_view folder, int code) {
  std::string text = "無法在「";
  AppendShownName(text, folder);
  text += "」中保存或讀取復原記錄：";
  text += SystemReason(code);
  return text;
}

}  // namespace quillfen
