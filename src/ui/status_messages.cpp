#include "ui/status_messages.h"

#include "core/size_text.h"
#include "platform/folder_read_reason.h"
#include "ui/path_text.h"

namespace quillfen {
namespace {

QString Size(std::uint64_t bytes) { return QString::fromStdString(ShortSizeText(bytes)); }

}  // namespace

StatusText SearchProgressText(const SearchProgress& progress) {
  return {QString::fromUtf8("搜尋中：已讀取 %1 個資料夾，找到 %2 個檔案，%3　")
              .arg(progress.foldersRead)
              .arg(progress.filesFound)
              .arg(Size(progress.bytesFound)),
          PathText(progress.currentFolder)};
}

StatusText RemovalProgressText(const RemovalProgress& progress, PassSummary::Kind kind) {
  const char* doing = "刪除中：";
  if (kind == PassSummary::Kind::Trashed) doing = "丟到資源回收筒中：";
  if (kind == PassSummary::Kind::Restored) doing = "復原中：";
  return {QString::fromUtf8(doing) + QString::fromUtf8("%1 / %2 個檔案，%3 / %4")
              .arg(progress.done)
              .arg(progress.total)
              .arg(Size(progress.bytesDone), Size(progress.bytesTotal)),
          {}};
}

StatusText SortingText() { return {QString::fromUtf8("排序中…"), {}}; }

QString PassText(const PassSummary& pass) {
  QString text;
  switch (pass.kind) {
    case PassSummary::Kind::None:
      return {};
    case PassSummary::Kind::Trashed:
      text = QString::fromUtf8("已將 %1 個檔案（%2）丟到資源回收筒");
      break;
    case PassSummary::Kind::Deleted:
      text = QString::fromUtf8("已永久刪除 %1 個檔案（%2）");
      break;
    case PassSummary::Kind::Restored:
      text = QString::fromUtf8("已復原 %1 個檔案（%2）");
      break;
    case PassSummary::Kind::Offered:
      return QString::fromUtf8("上次丟到資源回收筒的 %1 個檔案（%2）可以復原").arg(pass.files).arg(Size(pass.bytes));
  }
  text = text.arg(pass.files).arg(Size(pass.bytes));
  if (pass.notRestored > 0) text += QString::fromUtf8("，%1 個檔案無法復原").arg(pass.notRestored);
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
                      const SearchSummary& search, const PassSummary& pass) {
  if (search.failure) return {SearchFailureText(*search.failure), {}};
  QString text = PassText(pass);
  if (!text.isEmpty()) text += QString::fromUtf8("　");
  text += QString::fromUtf8("共 %1 個檔案，%2　已選取 %3 個檔案，%4")
                     .arg(rows)
                     .arg(Size(bytes))
                     .arg(selected)
                     .arg(Size(selectedBytes));
  if (search.stopped) text += QString::fromUtf8("　（搜尋已停止）");
  if (search.startInTrash) text += QString::fromUtf8("　搜尋的資料夾位於資源回收筒內，不搜尋資源回收筒");
  if (search.unreadable == 0) return {text, {}};
  text += QString::fromUtf8("　%1 個資料夾無法讀取").arg(search.unreadable);
  // The reason is that of the folder named after it.
  const std::string reason = FolderReadReason(search.firstUnreadableError);
  if (!reason.empty()) text += QString::fromUtf8("（") + PathText(reason) + QString::fromUtf8("）");
  text += QString::fromUtf8("，例如：");
  return {text, PathText(search.firstUnreadable)};
}

}  // namespace quillfen
