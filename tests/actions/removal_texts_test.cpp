/*
 * Holds the wording of removal and restore failures. An error carries an action, a path and a
 * cause, and for some causes an errno, a journal path or the place where the item now lies; the
 * action opens the sentence and the rest explains it. The later tests take the pieces by
 * themselves: the reason for an errno, the sentence for an undo record that failed, and the choice
 * between a worded error and a reason that is already text.
 */
#include "actions/removal_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/system_reason.h"
#include "platform/removal_errors.h"

namespace quillfen {
namespace {

using quillfen::testing::Failure;

constexpr auto kDelete = RemovalAction::kDelete;
constexpr auto kTrash = RemovalAction::kTrash;
constexpr auto kRestore = RemovalAction::kRestore;

// Adds only the present place and leaves action, cause and code as Failure set them. That lets the
// table join a place to different causes: kKeptAs tells that the wrong item was moved, while
// kStopped or kSystem keeps its own reason and adds that the folder's name was taken.
RemovalError KeptAs(RemovalError error, std::string keptAs) {
  error.keptAs = std::move(keptAs);
  return error;
}

// Here path is what could not be removed and journal is what could not be written, so the sentence
// names both. The code is the errno of the journal write and supplies the last part, such as 權限不足
// for EACCES.
RemovalError Journal(RemovalAction action, std::string path, std::string journal, int code) {
  RemovalError error = Failure(action, path, RemovalCause::kJournalFailed, code);
  error.journal = std::move(journal);
  return error;
}

// Every sentence a removal or a restore can end in, each in the words the
// user has always read.
TEST(RemovalErrorText, SaysWhatFailedAndWhyInEachMode) {
  struct Case {
    RemovalError error;
    std::string text;
  };
  // For kSystem the reason comes from the errno; the causes given without a code have a reason of
  // their own. The same cause can read differently by case: as a mount point, "/s/build/" is
  // called a folder and "/s/a.o" a file, and kKeptAs tells an item moved aside from one put in the
  // trash. In the odd names at the end, a hex escape runs on through every hex digit after it, so
  // a new name with a digit or a letter from a to f right behind one needs its literal split.
  const Case cases[] = {
      {Failure(kDelete, "/s/a.o", RemovalCause::kSystem, ENOENT), "無法刪除「/s/a.o」：找不到檔案"},
      {Failure(kTrash, "/s/a.o", RemovalCause::kSystem, EACCES), "無法將「/s/a.o」丟到資源回收筒：權限不足"},
      {Failure(kDelete, "/s/a.o", RemovalCause::kSystem, EPERM),
       "無法刪除「/s/a.o」：不允許這項操作（權限不足，或檔案受到保護）"},
      {Failure(kDelete, "/s/a.o", RemovalCause::kSystem, EROFS), "無法刪除「/s/a.o」：檔案系統為唯讀"},
      {Failure(kTrash, "/s/a.o", RemovalCause::kSystem, ENOSPC), "無法將「/s/a.o」丟到資源回收筒：磁碟空間不足"},
      {Failure(kDelete, "/s/a.o", RemovalCause::kSystem, EBUSY), "無法刪除「/s/a.o」：正在使用中，或是掛載點"},
      {Failure(kDelete, "/s/a/", RemovalCause::kSystem, ENOTEMPTY), "無法刪除「/s/a/」：資料夾不是空的"},
      {Failure(kDelete, "/s/a.o", RemovalCause::kSystem, EISDIR), "無法刪除「/s/a.o」：這是資料夾，不是檔案"},
      {Failure(kDelete, "/s/a.o", RemovalCause::kSystem, ENAMETOOLONG), "無法刪除「/s/a.o」：名稱或路徑太長"},
      {Failure(kDelete, "/s/a.o", RemovalCause::kSystem, EIO),
       "無法刪除「/s/a.o」：輸入或輸出錯誤（磁碟或裝置可能有問題）"},
      {Failure(kDelete, "/s/a.o", RemovalCause::kNotListedFile), "無法刪除「/s/a.o」：檔案在搜尋後已變更"},
      {Failure(kTrash, "/s/a.o", RemovalCause::kNotListedFile), "無法將「/s/a.o」丟到資源回收筒：檔案在搜尋後已變更"},
      {Failure(kTrash, "/s/a.o", RemovalCause::kStartFolderChanged),
       "無法將「/s/a.o」丟到資源回收筒：搜尋的資料夾在搜尋後已變更"},
      {Failure(kDelete, "/x.o", RemovalCause::kNotInStartFolder), "無法刪除「/x.o」：路徑不在搜尋的資料夾內"},
      {Failure(kDelete, "/s/b.o", RemovalCause::kNotInJournal), "無法刪除「/s/b.o」：檔案不在這次刪除的日誌中"},
      {Failure(kTrash, "/s/a.o", RemovalCause::kNoTrash),
       "無法將「/s/a.o」丟到資源回收筒：這個檔案系統上沒有可用的資源回收筒"},
      {Failure(kTrash, "/m/a.o", RemovalCause::kTrashNotPrivate),
       "無法將「/m/a.o」丟到資源回收筒：此檔案系統的資源回收筒不屬於您，或其他使用者也能存取"},
      {Failure(kTrash, "/s/a.o", RemovalCause::kHomeTrashNotPrivate),
       "無法將「/s/a.o」丟到資源回收筒：家目錄中的資源回收筒不屬於您，或無法設為只有您能存取"},
      {Failure(kDelete, "/s/build/", RemovalCause::kIsMountPoint),
       "無法刪除「/s/build/」：資料夾本身是掛載點（另一個檔案系統，或掛載到這裡的資料夾）"},
      {Failure(kTrash, "/s/a.o", RemovalCause::kIsMountPoint),
       "無法將「/s/a.o」丟到資源回收筒：檔案本身是掛載點（另一個檔案掛載在這裡）"},
      {Failure(kTrash, "/s/build/", RemovalCause::kHoldsMount),
       "無法將「/s/build/」丟到資源回收筒：資料夾內含另一個檔案系統的掛載點"},
      {Failure(kTrash, "/s/home/", RemovalCause::kHoldsTrash),
       "無法將「/s/home/」丟到資源回收筒：資料夾內含資源回收筒本身"},
      {Failure(kDelete, "/s/home/", RemovalCause::kHoldsTrash), "無法刪除「/s/home/」：資料夾內含資源回收筒本身"},
      {Journal(kDelete, "/s/a.o", "/state/quillfen", EACCES),
       "無法刪除「/s/a.o」：無法寫入刪除日誌「/state/quillfen」：權限不足"},
      {Journal(kTrash, "/s/a.o", "/state/quillfen/removal-7.journal", ENOSPC),
       "無法將「/s/a.o」丟到資源回收筒：無法寫入刪除日誌「/state/quillfen/removal-7.journal」：磁碟空間不足"},
      // What moved was not the listed file, and its name was taken again.
      {KeptAs(Failure(kDelete, "/s/a.o", RemovalCause::kKeptAs), "/s/.quillfen-removing-7-0"),
       "無法刪除「/s/a.o」：檔案在搜尋後已變更；移開的項目不是列出的檔案，原名又已被占用，它現在位於「/s/"
       ".quillfen-removing-7-0」"},
      {KeptAs(Failure(kTrash, "/s/a.o", RemovalCause::kKeptAs), "/h/Trash/files/a.o"),
       "無法將「/s/a.o」丟到資源回收筒：檔案在搜尋後已變更；放進資源回收筒的項目不是列出的檔案，原名又已被占用，"
       "它現在位於「/h/Trash/files/a.o」"},
      // A folder row deleted for good that could not go back under its name.
      {KeptAs(Failure(kDelete, "/s/build/", RemovalCause::kStopped), "/s/.aside"),
       "無法刪除「/s/build/」：已停止；資料夾的原名已被占用，它現在位於「/s/.aside」"},
      {KeptAs(Failure(kDelete, "/s/build/a/x.o", RemovalCause::kSystem, EACCES), "/s/.aside"),
       "無法刪除「/s/build/a/x.o」：權限不足；資料夾的原名已被占用，它現在位於「/s/.aside」"},
      // Putting back.
      {Failure(kRestore, "/s/a.o", RemovalCause::kPlaceTaken), "無法復原「/s/a.o」：原位置已有同名的項目"},
      {Failure(kRestore, "/s/a.o", RemovalCause::kOriginalFolderChanged),
       "無法復原「/s/a.o」：原本的資料夾已不存在或已變更"},
      {Failure(kRestore, "/s/a.o", RemovalCause::kNoLongerInTrash), "無法復原「/s/a.o」：資源回收筒中已沒有這個檔案"},
      {Failure(kRestore, "/x.o", RemovalCause::kNotInStartFolder), "無法復原「/x.o」：路徑不在搜尋的資料夾內"},
      {Failure(kRestore, "/s/a.o", RemovalCause::kSystem, EACCES), "無法復原「/s/a.o」：權限不足"},
      // A name is shown as both front ends show one: no byte hidden, nothing turned around.
      {Failure(kDelete, "/s/\xB4\xFA.o", RemovalCause::kSystem, ENOENT), "無法刪除「/s/\\xb4\\xfa.o」：找不到檔案"},
      {Failure(kDelete, "/s/a\nb\xE2\x80\xAEo.c", RemovalCause::kSystem, ENOENT),
       "無法刪除「/s/a\\nb\\u202eo.c」：找不到檔案"},
  };
  for (const Case& c : cases) {
    // Shows the expected sentence with a failure, since the cases have no names.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RemovalErrorText(c.error), c.text);
  }
}

// ESTALE, EXDEV, EUSERS and EKEYREJECTED do not get their usual system meaning here. Their texts
// equal the reasons in the table above for kNotListedFile, kNoTrash, kTrashNotPrivate and
// kHomeTrashNotPrivate, so a change of wording has to be made in both tests.
TEST(SystemReason, TheValuesPlatformGivesMeaningsReadAsThoseMeanings) {
  // However such a value arrives (a record that could not be written, say).
  EXPECT_EQ(SystemReason(ESTALE), "檔案在搜尋後已變更");
  EXPECT_EQ(SystemReason(EXDEV), "這個檔案系統上沒有可用的資源回收筒");
  EXPECT_EQ(SystemReason(EUSERS), "此檔案系統的資源回收筒不屬於您，或其他使用者也能存取");
  EXPECT_EQ(SystemReason(EKEYREJECTED), "家目錄中的資源回收筒不屬於您，或無法設為只有您能存取");
  EXPECT_EQ(SystemReason(ENOENT), "找不到檔案");
  // Any other as every system error reads.
  for (const int code : {EACCES, ENOTEMPTY, ENOSPC, EDQUOT, ETXTBSY, EROFS, 4095}) {
    // Compares the two functions with each other instead of with fixed text, so only a difference
    // between them fails here.
    EXPECT_EQ(SystemReason(code), SystemErrorReason(code)) << code;
  }
}

TEST(RecordFailureText, NamesTheStateFolderAndWhy) {
  // The function gets no word on whether saving or reading failed, so one sentence covers both.
  // The errno gives the same reason as in a removal error: ENOSPC reads 磁碟空間不足 in each.
  EXPECT_EQ(RecordFailureText("/home/u/.local/state/quillfen", EACCES),
            "無法在「/home/u/.local/state/quillfen」中保存或讀取復原記錄：權限不足");
  EXPECT_EQ(RecordFailureText("/st", ENOSPC), "無法在「/st」中保存或讀取復原記錄：磁碟空間不足");
}

TEST(RemovalFailureText, AnErrorIsWordedAndAJobsReasonIsSaidAsItIs) {
  // The error field holds either a RemovalError or plain text. A RemovalError is worded in full,
  // with its action and path.
  EXPECT_EQ(RemovalFailureText({.path = "/s/a.o", .error = Failure(kTrash, "/s/a.o", RemovalCause::kNoTrash)}),
            "無法將「/s/a.o」丟到資源回收筒：這個檔案系統上沒有可用的資源回收筒");
  // Plain text comes back unchanged: the path "/s/a.o" is not put in front of it, and an empty
  // text stays empty.
  EXPECT_EQ(RemovalFailureText({.path = "/s/a.o", .error = std::string("記憶體不足")}), "記憶體不足");
  EXPECT_EQ(RemovalFailureText({.path = "", .error = std::string()}), "");
}

}  // namespace
}  // namespace quillfen
