#pragma once

#include <string>
#include <string_view>

#include "platform/removal_result.h"

namespace quillfen {

// A failure for the user: the listed path (raw bytes) and the reason, in
// Traditional Chinese. `reason` overrides the text chosen from `code`.
RemovalResult FailedRemoval(std::string_view path, bool recycle, int code, const char* reason = nullptr);

// The reason shown for an errno value (and for ESTALE, EXDEV, EUSERS and
// EKEYREJECTED as RemovalResult describes them).
std::string RemovalReason(int code);

// A pass's journal could not be made or written (`code`), in or as
// `journalPath`: the file `path` and those after it are kept.
RemovalResult JournalFailure(std::string_view path, bool recycle, std::string_view journalPath, int code);

// The entry taken for `path` was not the listed file and could not go back
// under its name, which was taken again: it stays at `keptAs` (ESTALE).
RemovalResult KeptFailure(std::string_view path, bool recycle, std::string_view keptAs);

// The record of the last trash pass in the state folder `folder` could not
// be written or read (`code`): its undo will not outlive the program.
std::string RecordFailureText(std::string_view folder, int code);

// A failure to put a trashed file back: the listed path and the reason.
// `reason` overrides the text chosen from `code`.
RemovalResult RestoreFailure(std::string_view path, int code, const char* reason = nullptr);

// The reason shown when a file cannot be put back: EEXIST, ESTALE and ENOENT
// mean what the texts below say, other codes as for a removal.
std::string RestoreReason(int code);

// Reasons that no errno value names.
inline constexpr const char* kStartFolderChanged = "搜尋的資料夾在搜尋後已變更";
inline constexpr const char* kNotInStartFolder = "路徑不在搜尋的資料夾內";
inline constexpr const char* kNotInJournal = "檔案不在這次刪除的日誌中";
// A folder row whose folder holds, or is, the root of another mounted file
// system: neither removal touches it, nor the mount.
inline constexpr const char* kHoldsMount = "資料夾內含另一個檔案系統的掛載點";
inline constexpr const char* kIsMountPoint = "資料夾本身是另一個檔案系統的掛載點";
// A folder row whose folder holds the trash it would go into.
inline constexpr const char* kHoldsTrash = "資料夾內含資源回收筒本身";

// Why a file cannot be put back from the trash: its place is taken (EEXIST),
// the folder it left is gone or changed (ESTALE), it is no longer in the
// trash (ENOENT).
inline constexpr const char* kPlaceTaken = "原位置已有同名的項目";
inline constexpr const char* kOriginalFolderChanged = "原本的資料夾已不存在或已變更";
inline constexpr const char* kNoLongerInTrash = "資源回收筒中已沒有這個檔案";

}  // namespace quillfen
