#include "ui/status_messages.h"

#include "core/size_text.h"
#include "actions/summary_texts.h"
#include "actions/folder_read_texts.h"
#include "ui/path_text.h"

namespace quillfen {
namespace {

QString Size(std::uint64_t bytes) { return QString::fromStdString(ShortSizeText(bytes)); }

constexpr char kGap[] = "　";  // between the parts of a line

}  // namespace

QString StatusText::Whole() const {
  QString whole = lead;
  if (!lead.isEmpty()) whole += QString::fromUtf8(kGap);
  return whole + text + path;
}

StatusText SearchProgressText(const SearchProgress& progress) {
  QString text = QString::fromUtf8("搜尋中：已讀取 %1 個資料夾，找到 %2 個檔案，%3")
                     .arg(progress.foldersRead)
                     .arg(progress.filesFound)
                     .arg(Size(progress.bytesFound));
  // Inside a large matched folder nothing is found for a while: what it has
  // read shows the search is moving.
  if (progress.filesInFolders > 0) text += QString::fromUtf8("，資料夾內已讀取 %1 個檔案").arg(progress.filesInFolders);
  return {text + QString::fromUtf8(kGap), PathText(progress.currentFolder), {}};
}

StatusText RemovalProgressText(const RemovalProgress& progress, PassSummary::Kind kind) {
  const char* doing = "刪除中：";
  if (kind == PassSummary::Kind::Trashed) doing = "丟到資源回收筒中：";
  if (kind == PassSummary::Kind::Restored) doing = "復原中：";
  return {QString::fromUtf8(doing) + QString::fromUtf8("%1 / %2 個檔案，%3 / %4")
              .arg(progress.done)
              .arg(progress.total)
              .arg(Size(progress.bytesDone), Size(progress.bytesTotal)),
          {},
          {}};
}

StatusText SortingText() { return {QString::fromUtf8("排序中…"), {}, {}}; }

QString DeleteQuestionText(const RemovalSize& size) {
  return QString::fromUtf8("確定要永久刪除 %1（%2）嗎？此動作無法復原。")
      .arg(QString::fromStdString(FilesAndFoldersText(size.files, size.folders, size.folders > 0)), Size(size.bytes));
}

QString PassText(const PassSummary& pass) {
  QString text;
  switch (pass.kind) {
    case PassSummary::Kind::None:
      return {};
    case PassSummary::Kind::Trashed:
      text = QString::fromUtf8("已將 %1（%2）丟到資源回收筒");
      break;
    case PassSummary::Kind::Deleted:
      text = QString::fromUtf8("已永久刪除 %1（%2）");
      break;
    case PassSummary::Kind::Restored:
      text = QString::fromUtf8("已復原 %1（%2）");
      break;
    case PassSummary::Kind::Offered:
      text = QString::fromUtf8("上次丟到資源回收筒的 %1（%2）可以復原");
      break;
  }
  // Files count those inside folder rows; the folders are the rows that went whole.
  const QString what = QString::fromStdString(FilesAndFoldersText(pass.files, pass.folders, pass.folders > 0));
  text = text.arg(what, Size(pass.bytes));
  if (pass.notRestored > 0) text += QString::fromUtf8("，%1 個檔案無法復原，仍留在資源回收筒中").arg(pass.notRestored);
  if (pass.stopped) text += QString::fromUtf8("（已停止）");
  return text;
}

QString SearchFailureText(const std::string& reason) {
  // The reason may come from the file system, in its bytes.
  return QString::fromUtf8("搜尋失敗：") + PathText(reason);
}

QString SortFailureText(const std::string& reason) { return QString::fromUtf8("排序失敗：") + PathText(reason); }

QString JobStartFailureText(const std::string& reason) {
  return QString::fromUtf8("無法啟動背景工作：") + PathText(reason);
}

StatusText TotalsText(std::size_t rows, std::uint64_t bytes, std::size_t selected, std::uint64_t selectedBytes,
                      const SearchSummary& search, const PassSummary& pass, std::size_t folders,
                      std::size_t selectedFolders) {
  if (search.failure) return {SearchFailureText(*search.failure), {}, {}};
  const QString lead = PassText(pass);
  const auto count = [&](std::size_t all, std::size_t inFolders) {
    return QString::fromStdString(FilesAndFoldersText(all - inFolders, inFolders, folders > 0));
  };
  QString text = QString::fromUtf8("共 %1，%2　已選取 %3，%4")
                     .arg(count(rows, folders), Size(bytes), count(selected, selectedFolders), Size(selectedBytes));
  if (search.stopped) text += QString::fromStdString("　（" + StoppedSearchText(search.foldersUncounted) + "）");
  if (search.startInTrash) text += QString::fromUtf8("　搜尋的資料夾位於資源回收筒內，不搜尋資源回收筒");
  if (search.unreadable == 0) return {text, {}, lead};
  text += QString::fromUtf8("　%1 個資料夾無法讀取").arg(search.unreadable);
  // The reason is that of the folder named after it.
  const std::string reason = FolderReadReason(search.firstUnreadableError);
  if (!reason.empty()) text += QString::fromUtf8("（") + PathText(reason) + QString::fromUtf8("）");
  text += QString::fromUtf8("，例如：");
  return {text, PathText(search.firstUnreadable), lead};
}

QString FolderContentsText(const FolderContents& contents) {
  QString text = QString::fromUtf8("資料夾內有 %1 個檔案與 %2 個資料夾，共 %3")
                     .arg(contents.files)
                     .arg(contents.folders)
                     .arg(Size(contents.bytes));
  if (contents.holdsMount) text += QString::fromUtf8("\n內含另一個檔案系統的掛載點");
  return text;
}

QString NothingSelectedText() { return QString::fromUtf8("沒有選取任何檔案"); }

QString ExportedText(std::size_t rows, const QString& file) {
  return QString::fromUtf8("已匯出 %1 列至「%2」").arg(rows).arg(file);
}

void AddMissingFolder(StatusText& status, const std::string& folder) {
  status.text += QString::fromUtf8("　資料夾不存在：");
  status.path = PathText(folder);
}

QString MissingFolderMessage(const std::string& folder) {
  return QString::fromUtf8("資料夾不存在：「") + PathText(folder) + QString::fromUtf8("」");
}

QString UndoFailureText(std::size_t count, const std::string& first) {
  // Where the files are is said in every case: one left behind is as much
  // in the trash as many are.
  QString text = count == 1 ? QString::fromUtf8("有 1 個檔案無法復原，仍留在資源回收筒中：\n")
                            : QString::fromUtf8("有 %1 個檔案無法復原，仍留在資源回收筒中。例如：\n").arg(count);
  return text + PathText(first);
}

}  // namespace quillfen
