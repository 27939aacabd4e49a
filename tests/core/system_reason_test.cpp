#include "core/system_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <regex>
#include <string>

#include "platform/error_codes.h"

namespace quillfen {
namespace {

// A run of Latin letters as long as an English word: no reason may hold one.
bool HasEnglishWord(const std::string& text) { return std::regex_search(text, std::regex("[A-Za-z]{4,}")); }

TEST(SystemErrorReason, EveryValueAFileActionMeetsReadsInChineseAndNamesItsOwnCause) {
  // What a removal, a trash move, an undo, a folder read, a settings save or
  // an export can meet.
  const int codes[] = {EPERM,   EACCES,    ENOENT,   ENOTDIR, EISDIR, EEXIST, ENOTEMPTY,    EBUSY,
                       ETXTBSY, EROFS,     ENOSPC,   EDQUOT,  EFBIG,  EIO,    ENAMETOOLONG, ELOOP,
                       EXDEV,   EMFILE,    ENFILE,   ENOMEM,  EINVAL, EMLINK, ESTALE,       EAGAIN,
                       EINTR,   EBADF,     ENODEV,   ENXIO,   EPIPE,  ENOLCK, ENOSYS,       EOVERFLOW,
                       ENOTSUP, ETIMEDOUT, ENOTCONN, EUCLEAN, ENOKEY, EILSEQ, ECANCELED};
  std::map<std::string, int> seen;
  for (const int code : codes) {
    const std::string reason = SystemErrorReason(code);
    SCOPED_TRACE(code);
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(HasEnglishWord(reason)) << reason;
    EXPECT_EQ(reason.find("系統錯誤"), std::string::npos) << "a listed value fell back: " << reason;
    // Distinct causes, distinct words.
    const auto [at, fresh] = seen.emplace(reason, code);
    EXPECT_TRUE(fresh) << reason << " is also the reason for " << at->second;
  }
  EXPECT_EQ(SystemErrorReason(ENOTEMPTY), "資料夾不是空的");
  EXPECT_EQ(SystemErrorReason(EROFS), "檔案系統為唯讀");
  EXPECT_EQ(SystemErrorReason(ENOSPC), "磁碟空間不足");
  EXPECT_EQ(SystemErrorReason(EACCES), "權限不足");
}

TEST(SystemErrorReason, AValueTheTableLacksStillReadsInChineseWithItsNumber) {
  EXPECT_EQ(SystemErrorReason(0), "");
  const std::string unknown = SystemErrorReason(4095);
  EXPECT_EQ(unknown.rfind("系統錯誤（錯誤碼 4095", 0), 0u) << unknown;
  EXPECT_TRUE(unknown.ends_with("）")) << unknown;
  // A value the system names: its symbolic name, never its English sentence.
  const std::string named = SystemErrorReason(ENOTUNIQ);
  EXPECT_EQ(named, "系統錯誤（錯誤碼 " + std::to_string(ENOTUNIQ) + "，ENOTUNIQ）");
}

}  // namespace
}  // namespace quillfen
