#include "actions/folder_read_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/error_codes.h"

namespace quillfen {
namespace {

TEST(FolderReadReason, SaysWhyAFolderCouldNotBeRead) {
  struct Case {
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {0, ""},  // none known
      {EACCES, "權限不足"},
      {EPERM, "權限不足"},
      {ENOENT, "資料夾已不存在"},
      {ENOTDIR, "已不是資料夾"},
      {ELOOP, "已不是資料夾"},         // a folder replaced by a link
      {EMFILE, "程式開啟的檔案太多"},  // the rest as every system error reads
      {ENFILE, "系統開啟的檔案太多"},
      {ENOMEM, "記憶體不足"},
      {ENAMETOOLONG, "名稱或路徑太長"},
      {EIO, "磁碟讀取錯誤"},
      {ESTALE, "資料夾在讀取時已變更"},
      {EROFS, "檔案系統為唯讀"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderReadReason(c.code), c.reason) << c.code;
}

}  // namespace
}  // namespace quillfen
