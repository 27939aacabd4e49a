/*
 * Builds the user's texts for removals and restores that fail. An errno value becomes a reason in
 * RemovalReason, or in RestoreReason for a restore, and FailedRemoval or RestoreFailure wraps it
 * around the listed path. JournalFailure and KeptFailure compose a longer reason first and hand it
 * to FailedRemoval. The results keep the errno value beside the text and carry a null trash
 * placement.
 */
#include "platform/removal_reasons.h"

#include <cerrno>
#include <cstring>

namespace quillfen {

std::string RemovalReason(int code) {
  switch (code) {
    case ENOENT:
      return "找不到檔案";
    case EACCES:
    case EPERM:
      return "存取被拒";
    case ESTALE:
      return "檔案在搜尋後已變更";
    case ENAMETOOLONG:
      return "名稱或路徑太長";
    case EXDEV:
      return "這個檔案系統上沒有可用的資源回收筒";
    case EUSERS:
      return "此檔案系統的資源回收筒不屬於您，或其他使用者也能存取";
    case EKEYREJECTED:
      return "家目錄中的資源回收筒不屬於您，或無法設為只有您能存取";
    case EROFS:
      return "檔案系統為唯讀";
    case EISDIR:
      return "這是資料夾，不是檔案";
    case EBUSY:
    case ETXTBSY:
      return "檔案正在使用中";
    case ENOSPC:
    case EDQUOT:
      return "磁碟空間不足";
    default:
      // Codes without a wording here get the C library's text, which need not be Chinese.
      return std::strerror(code);
  }
}

RemovalResult FailedRemoval(std::string_view path, bool recycle, int code, const char* reason) {
  std::string text = recycle ? "無法將「" : "無法刪除「";
  text += path;
  text += recycle ? "」丟到資源回收筒：" : "」：";
  text += reason != nullptr ? std::string(reason) : RemovalReason(code);
  return {code, std::move(text), nullptr};
}

RemovalResult JournalFailure(std::string_view path, bool recycle, std::string_view journalPath, int code) {
  std::string reason = "無法寫入刪除日誌「";
  reason += journalPath;
  reason += "」：";
  reason += RemovalReason(code);
  // The pointer into `reason` need only last for this call: FailedRemoval copies the text into its
  // result.
  return FailedRemoval(path, recycle, code, reason.c_str());
}

RemovalResult KeptFailure(std::string_view path, bool recycle, std::string_view keptAs) {
  std::string reason = RemovalReason(ESTALE);
  reason += recycle ? "；放進資源回收筒的項目不是列出的檔案，原名又已被占用，它現在位於「"
                    : "；移開的項目不是列出的檔案，原名又已被占用，它現在位於「";
  reason += keptAs;
  reason += "」";
  return FailedRemoval(path, recycle, ESTALE, reason.c_str());
}

std::string RecordFailureText(std::string_view folder, int code) {
  std::string text = "無法在「";
  text += folder;
  text += "」中保存或讀取復原記錄：";
  text += RemovalReason(code);
  return text;
}

// ESTALE and ENOENT must be caught before the fallback, where they read as a changed file and a
// missing file; only the remaining codes share the removal wording.
std::string RestoreReason(int code) {
  switch (code) {
    case EEXIST:
      return kPlaceTaken;
    case ESTALE:
      return kOriginalFolderChanged;
    case ENOENT:
      return kNoLongerInTrash;
    default:
      return RemovalReason(code);
  }
}

RemovalResult RestoreFailure(std::string_view path, int code, const char* reason) {
  std::string text = "無法復原「";
  text += path;
  text += "」：";
  text += reason != nullptr ? std::string(reason) : RestoreReason(code);
  return {code, std::move(text), nullptr};
}

}  // namespace quillfen
