/*
 * Turns the figures of a search, a removal or the finished list into one line of status text. Each
 * function returns a pair: the sentence, with counts and shortened sizes filled in, and a path
 * kept apart from it, which stays empty where no folder is to be named.
 */
#include "ui/status_text.h"

#include "core/size_text.h"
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

StatusText RemovalProgressText(const RemovalProgress& progress) {
  // The two sizes go in through one two-argument arg call, which fills %3 and %4 in a single pass.
  return {QString::fromUtf8("刪除中：%1 / %2 個檔案，%3 / %4")
              .arg(progress.done)
              .arg(progress.total)
              .arg(Size(progress.bytesDone), Size(progress.bytesTotal)),
          {}};
}

StatusText SortingText() { return {QString::fromUtf8("排序中…"), {}}; }

StatusText TotalsText(std::size_t rows, std::uint64_t bytes, std::size_t selected, std::uint64_t selectedBytes,
                      const SearchSummary& search) {
  QString text = QString::fromUtf8("共 %1 個檔案，%2　已選取 %3 個檔案，%4")
                     .arg(rows)
                     .arg(Size(bytes))
                     .arg(selected)
                     .arg(Size(selectedBytes));
  if (search.stopped) text += QString::fromUtf8("　（搜尋已停止）");
  if (search.startInTrash) text += QString::fromUtf8("　搜尋的資料夾位於資源回收筒內，不搜尋資源回收筒");
  if (search.unreadable == 0) return {text, {}};
  // Ends in a colon because the path that completes it is the second member.
  text += QString::fromUtf8("　%1 個資料夾無法讀取，例如：").arg(search.unreadable);
  return {text, PathText(search.firstUnreadable)};
}

}  // namespace quillfen
