#include "actions/folder_read_texts.h"

#include <cerrno>

#include "core/system_reason.h"
#include "platform/error_codes.h"

namespace quillfen {

std::string FolderReadReason(int code) {
  switch (code) {
    case 0:
      return {};
    case EPERM:  // what a folder read meets for permission, either way
      return SystemErrorReason(EACCES);
    case ENOENT:
      return "資料夾已不存在";
    case ENOTDIR:
    case ELOOP:  // a folder replaced by a link, which the walk never follows
      return "已不是資料夾";
    case EIO:
      return "磁碟讀取錯誤";
    case ESTALE:
      return "資料夾在讀取時已變更";
    default:
      return SystemErrorReason(code);
  }
}

}  // namespace quillfen
