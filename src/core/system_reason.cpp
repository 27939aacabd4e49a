#include "core/system_reason.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/error_codes.h"

namespace quillfen {
namespace {

struct Reason {
  int code;
  std::string_view text;
};

// Values another system lacks are listed only where they exist. Two names
// of one value (EAGAIN and EWOULDBLOCK, ENOTSUP and EOPNOTSUPP) take the
// first row that has it.
constexpr Reason kReasons[] = {
    {EPERM, "不允許這項操作（權限不足，或檔案受到保護）"},
    {ENOENT, "找不到檔案或資料夾"},
    {EINTR, "作業被中斷"},
    {EIO, "輸入或輸出錯誤（磁碟或裝置可能有問題）"},
    {ENXIO, "裝置不存在或無法使用"},
    {E2BIG, "引數太長"},
    {EBADF, "檔案代碼無效"},
    {EAGAIN, "系統資源暫時不足"},
    {ENOMEM, "記憶體不足"},
    {EACCES, "權限不足"},
    {EBUSY, "正在使用中，或是掛載點"},
    {EEXIST, "已有同名的項目"},
    {EXDEV, "不能在不同的檔案系統之間移動"},
    {ENODEV, "裝置不支援這項操作"},
    {ENOTDIR, "路徑中有一項不是資料夾"},
    {EISDIR, "這是資料夾，不是檔案"},
    {EINVAL, "這項操作不適用於這個項目"},
    {ENFILE, "系統開啟的檔案太多"},
    {EMFILE, "程式開啟的檔案太多"},
    {ETXTBSY, "程式檔正在執行中"},
    {EFBIG, "檔案太大"},
    {ENOSPC, "磁碟空間不足"},
    {ESPIPE, "無法在這個檔案中移動位置"},
    {EROFS, "檔案系統為唯讀"},
    {EMLINK, "連結數目太多"},
    {EPIPE, "接收輸出的一端已關閉"},
    {ENAMETOOLONG, "名稱或路徑太長"},
    {ENOLCK, "無法鎖定檔案"},
    {ENOSYS, "系統不支援這項功能"},
    {ENOTEMPTY, "資料夾不是空的"},
    {ELOOP, "路徑中有符號連結（不會跟隨），或連結太多層"},
    {EILSEQ, "名稱含有無效的字元"},
    {EOVERFLOW, "數值太大，無法處理"},
    {ENOTSUP, "檔案系統不支援這項操作"},
    {ECANCELED, "作業已取消"},
    {ETIMEDOUT, "等候逾時"},
    {ENOBUFS, "系統緩衝區不足"},
    {ENOTCONN, "檔案系統已中斷連線"},
#ifdef EDQUOT
    {EDQUOT, "超過磁碟配額"},
#endif
#ifdef ESTALE
    {ESTALE, "檔案代碼已失效（網路檔案系統上的檔案已被移動或刪除）"},
#endif
#ifdef EUCLEAN
    {EUCLEAN, "檔案系統的結構損壞，需要檢查"},
#endif
#ifdef ENOMEDIUM
    {ENOMEDIUM, "裝置中沒有媒體"},
#endif
#ifdef EREMOTEIO
    {EREMOTEIO, "遠端輸入或輸出錯誤"},
#endif
#ifdef ENOKEY
    {ENOKEY, "沒有需要的金鑰（加密的資料夾尚未解鎖）"},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, "主機已關閉"},
#endif
#ifdef ENODATA
    {ENODATA, "沒有可用的資料"},
#endif
};

}  // namespace

std::string SystemErrorReason(int code) {
  if (code == 0) return {};
  for (const Reason& reason : kReasons) {
    if (reason.code == code) return std::string(reason.text);
  }
  std::string text = "系統錯誤（錯誤碼 " + std::to_string(code);
#ifdef __GLIBC__
  // The symbolic name, which a user can look up; never the library's English sentence.
  if (const char* name = ::strerrorname_np(code)) {
    text += "，";
    text += name;
  }
#endif
  text += "）";
  return text;
}

}  // namespace quillfen
