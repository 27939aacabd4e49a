#pragma once

#include <string>
#include <string_view>

#include "platform/removal_result.h"

namespace quillfen {

// A failure for the user: the listed path (raw bytes) and the reason, in
// Traditional Chinese. `reason` overrides the text chosen from `code`.
RemovalResult RemovalFailure(std::string_view path, bool recycle, int code, const char* reason = nullptr);

// The reason shown for an errno value (and for ESTALE and EXDEV as above).
std::string RemovalReason(int code);

// Reasons that no errno value names.
inline constexpr const char* kStartFolderChanged = "搜尋的資料夾在搜尋後已變更";
inline constexpr const char* kNotInStartFolder = "路徑不在搜尋的資料夾內";

}  // namespace quillfen
