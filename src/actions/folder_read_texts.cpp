#include "actions/folder_read_texts.h"

#include <cerrno>
#include <cstring>

namespace quillfen {

std::string FolderReadReason(int code) {
  switch (code) {
    case 0:
      return {};
    case EACCES:
    case EPERM:
      return "權限不足";
    case ENOENT:
      return "資料夾已不存在";
    case ENOTDIR:
    case ELOOP:  // a folder replaced by a link, which the walk never follows
      return "已不是資料夾";
    case EMFILE:
    case ENFILE:
      return "開啟的檔案太多";
    case ENOMEM:
      return "記憶體不足";
    case ENAMETOOLONG:
      return "名稱或路徑太長";
    case EIO:
      return "磁碟讀取錯誤";
    case ESTALE:
      return "資料夾在讀取時已變更";
    default:
      return std::strerror(code);
  }
}

}  // namespace quillfen
