#include "ui/status_messages.h"

#include <algorithm>

#include "actions/folder_read_texts.h"
#include "actions/pass_texts.h"
#include "actions/progress_texts.h"
#include "actions/search_texts.h"
#include "actions/summary_texts.h"
#include "core/size_text.h"
#include "ui/path_text.h"

namespace quillfen {
namespace {

QString Size(std::uint64_t bytes) { return QString::fromStdString(ShortSizeText(bytes)); }

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// FittedLine spells the same gap for itself and measures with it, so the two must stay alike, or a
// shortened line would be spaced differently from a whole one.
constexpr char kGap[] = "　";  // between the parts of a line

}  // namespace

QString StatusText::FullText() const {
  if (aside.isEmpty()) return text;
  QString full = text;
  return full.insert(std::min(asideAt, text.size()), aside);
}

QString StatusText::Whole() const {
  QString whole = lead + note;
  if (!whole.isEmpty()) whole += QString::fromUtf8(kGap);
  return whole + FullText() + path;
}

StatusText SearchProgressText(const SearchProgress& progress) {
  return {.text = Utf8(SearchingText(progress)) + QString::fromUtf8(kGap),
          .path = ShownPathText(progress.currentFolder),
          .lead = {}};
}

StatusText RemovalProgressText(const RemovalProgress& progress, PassSummary::Kind kind) {
  return {.text = Utf8(RemovingText(progress, kind)), .path = {}, .lead = {}};
}

StatusText SortingText() { return {.text = QString::fromUtf8("排序中…"), .path = {}, .lead = {}}; }

// The shared sentences hold paths and reasons in their bytes: shown as they are.
QString DeleteQuestionText(const RemovalSize& size) { return PathText(DeleteQuestion(size)); }

QString PassText(const PassSummary& pass) { return PathText(PassSummaryText(pass)); }

QString SearchFailureText(const std::string& reason) { return PathText(FailedSearchText(reason)); }

QString SortFailureText(const std::string& reason) { return QString::fromUtf8("排序失敗：") + PathText(reason); }

QString JobStartFailureText(const std::string& reason) {
  return QString::fromUtf8("無法啟動背景工作：") + PathText(reason);
}

StatusText TotalsText(std::size_t rows, std::uint64_t bytes, std::size_t selected, std::uint64_t selectedBytes,
                      const SearchSummary& search, const PassSummary& pass, std::size_t folders,
                      std::size_t selectedFolders, std::size_t guarded, std::optional<std::uint64_t> selectedFreed,
                      std::optional<std::uint64_t> listFreed) {
  if (search.failure) return {.text = SearchFailureText(*search.failure), .path = {}, .lead = {}};
  const QString lead = PassText(pass);
  const auto count = [&](std::size_t all, std::size_t inFolders) {
    return QString::fromStdString(FilesAndFoldersText(all - inFolders, inFolders, folders > 0));
  };
  const QString kept = guarded == 0 ? QString() : QString::fromUtf8("（受保護 %1 個）").arg(guarded);
  // Said of the selection only, and only when there is one: the line must
  // stay short enough for what the last pass did to show whole before it.
  const QString freeing =
      selectedFreed && selected > 0 ? QString::fromUtf8("，可釋放 ") + Size(*selectedFreed) : QString();
  const QString listed = QString::fromUtf8("共 %1，%2%3").arg(count(rows, folders), Size(bytes), kept);
  // The list's figure gives way first: beside what the last pass did, the
  // line at the window's default width has no room for it.
  const QString listFreeing =
      listFreed && rows > 0 ? QString::fromUtf8("，可釋放 ") + Size(*listFreed) : QString();
  QString text =
      listed + QString::fromUtf8("　已選取 %1，%2%3").arg(count(selected, selectedFolders), Size(selectedBytes), freeing);
  if (search.heldBackActive > 0) text += QString::fromStdString("，" + HeldBackActiveText(search.heldBackActive));
  if (search.stopped) text += QString::fromStdString("　（" + StoppedSearchText(search.foldersUncounted) + "）");
  if (search.startInTrash) text += QString::fromUtf8(kGap) + Utf8(kStartInTrashText);
  const QString note = Utf8(StillHeldNote(pass) + FreeSpaceGainNote(pass));
  StatusText status{.text = text, .path = {}, .lead = lead, .note = note, .aside = listFreeing, .asideAt = listed.size()};
  if (search.unreadable == 0) return status;
  // The reason is that of the folder named after it, which gives way first.
  status.text += QString::fromUtf8(kGap) + PathText(UnreadableFoldersText(search.unreadable, search.firstUnreadableError));
  status.path = ShownPathText(search.firstUnreadable);
  return status;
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
  return QString::fromUtf8("已匯出 %1 列至「%2」").arg(rows).arg(ShownPathText(PathBytes(file)));
}

void AddMissingFolder(StatusText& status, const std::string& folder) {
  status.text += QString::fromUtf8("　資料夾不存在：");
  status.path = ShownPathText(folder);
}

QString MissingFolderMessage(const std::string& folder) { return PathText(MissingFolderText(folder)); }

QString UndoFailureText(std::size_t count, const std::string& first) {
  // Where the files are is said in every case: one left behind is as much
  // in the trash as many are.
  QString text = count == 1 ? QString::fromUtf8("有 1 個檔案無法復原，仍留在資源回收筒中：\n")
                            : QString::fromUtf8("有 %1 個檔案無法復原，仍留在資源回收筒中。例如：\n").arg(count);
  return text + PathText(first);
}

}  // namespace quillfen
