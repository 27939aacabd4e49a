#include "ui/list_actions.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <filesystem>
#include <string>
#include <system_error>

#include "jobs/job_controller.h"
#include "ui/file_dialogs.h"
#include "ui/folder_opener.h"
#include "ui/message_box.h"
#include "ui/path_export.h"
#include "ui/path_text.h"
#include "ui/report_view.h"

namespace quillfen {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Relative paths in the list are relative to the program's working folder,
// as the search read them.
std::string WorkingFolder() {
  std::error_code error;
  return std::filesystem::current_path(error).native();
}

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), qsizetype(text.size())); }

// Why a save went wrong, as far as the file's error code tells.
const char* SaveFailure(QFileDevice::FileError error) {
  switch (error) {
    case QFileDevice::OpenError:
      return "無法建立檔案";
    case QFileDevice::RenameError:
      return "無法取代原有的檔案";
    default:
      return "無法寫入檔案";
  }
}

}  // namespace

ListActions::ListActions(ReportView& view, const JobController& jobs) : QObject(&view), view_(view), jobs_(jobs) {
  open_ = new QAction(Utf8("開啟所在資料夾(&O)"), this);
  copy_ = new QAction(Utf8("複製路徑(&C)"), this);
  copy_->setShortcut(QKeySequence::Copy);  // shown in the menu; the list itself takes the keys
  copy_->setShortcutVisibleInContextMenu(true);
  export_ = new QAction(Utf8("匯出全部(&E)…"), this);
  connect(open_, &QAction::triggered, this, [this] {
    if (menuRow_) OpenFolder(*menuRow_);
  });
  connect(copy_, &QAction::triggered, this, &ListActions::CopyPaths);
  connect(export_, &QAction::triggered, this, &ListActions::ExportList);

  view_.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&view_, &QWidget::customContextMenuRequested, this, &ListActions::ShowMenu);
  connect(&view_, &ReportView::copyRequested, this, &ListActions::CopyPaths);
  connect(&view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) OpenFolder(static_cast<std::size_t>(index.row()));
  });
}

void ListActions::EnableFor(std::optional<std::size_t> row) {
  const ResultList& list = jobs_.list();
  menuRow_ = row;
  open_->setEnabled(row.has_value());
  copy_->setEnabled(list.FirstSelected().has_value());
  export_->setEnabled(!list.empty());
  // The menu says which rows an export writes.
  export_->setText(Utf8(list.FirstSelected() ? "匯出選取的項目(&E)…" : "匯出全部(&E)…"));
}

void ListActions::ShowMenu(const QPoint& pos) {
  if (jobs_.Busy()) return;
  const QModelIndex index = view_.indexAt(pos);
  std::optional<std::size_t> row;
  if (index.isValid() && static_cast<std::size_t>(index.row()) < jobs_.list().size()) {
    row = static_cast<std::size_t>(index.row());
  }
  EnableFor(row);
  QMenu menu(&view_);
  menu.addAction(open_);
  menu.addSeparator();
  menu.addAction(copy_);
  menu.addAction(export_);
  menu.exec(view_.viewport()->mapToGlobal(pos));
  menuRow_.reset();
}

void ListActions::OpenFolder(std::size_t row) {
  if (jobs_.Busy() || row >= jobs_.list().size()) return;
  OpenContainingFolder(view_.window(), AbsolutePath(jobs_.list().Path(row), WorkingFolder()));
}

void ListActions::CopyPaths() {
  const ResultList& list = jobs_.list();
  if (jobs_.Busy() || !list.FirstSelected()) return;
  auto* data = new QMimeData;
  data->setText(PathText(PathLines(list, RowChoice::Selected)));
  data->setData(QStringLiteral("text/uri-list"), Bytes(UriList(list, RowChoice::Selected, WorkingFolder())));
  QGuiApplication::clipboard()->setMimeData(data);
}

void ListActions::ExportList() {
  if (jobs_.Busy() || jobs_.list().empty()) return;
  const QString text = Utf8("文字檔 (*.txt)");
  QFileDialog dialog(view_.window(), Utf8("匯出清單"), QString(), text + Utf8(";;所有檔案 (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  PrepareFileDialog(dialog);
  // A name typed without a suffix gets ".txt" while that filter is chosen,
  // before the dialog asks about replacing a file of that name.
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog,
          [&dialog, text](const QString& filter) { dialog.setDefaultSuffix(filter == text ? QStringLiteral("txt") : QString()); });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ExportTo(dialog.selectedFiles().constFirst());
}

bool ListActions::ExportTo(const QString& file) {
  const ResultList& list = jobs_.list();
  const RowChoice rows = list.FirstSelected() ? RowChoice::Selected : RowChoice::All;
  const std::size_t count = rows == RowChoice::Selected ? list.SelectedCount() : list.size();
  const std::string bytes = ExportBytes(list, rows);
  QSaveFile out(file);
  const bool written = out.open(QIODevice::WriteOnly) &&
                       out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && out.commit();
  if (!written) {
    const QString reason = Utf8(SaveFailure(out.error()));
    out.cancelWriting();
    ShowMessage(view_.window(), MessageKind::Error, Utf8("無法匯出清單到「") + file + Utf8("」：") + reason);
    return false;
  }
  emit exported(count, file);
  return true;
}

}  // namespace quillfen
