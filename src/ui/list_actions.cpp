#include "ui/list_actions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/debug_check.h"
#include "jobs/job_controller.h"
#include "ui/file_dialogs.h"
#include "ui/folder_opener.h"
#include "ui/message_box.h"
#include "ui/path_export.h"
#include "ui/path_text.h"
#include "ui/report_view.h"
#include "ui/status_messages.h"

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

// A build shorter than this shows no progress window.
constexpr int kProgressAfterMs = 250;

// What a build's worker writes between two looks at its stop flag, once
// the rows are read: a stop (and the wait for the worker) stays short.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// The name an export offers in the searched folder.
constexpr char kOfferedExportName[] = "quillfen-清單.txt";

// Writes `bytes` a piece at a time; false once `stop` is set or a write fails.
bool WritePieces(QSaveFile& out, std::string_view bytes, const std::atomic<bool>& stop) {
  while (!bytes.empty()) {
    if (stop.load()) return false;
    const std::size_t piece = std::min(bytes.size(), kPieceBytes);
    if (out.write(bytes.data(), static_cast<qint64>(piece)) != static_cast<qint64>(piece)) return false;
    bytes.remove_prefix(piece);
  }
  return true;
}

}  // namespace

ListActions::ListActions(ReportView& view, const JobController& jobs, BeforeBuild beforeBuild, CopyBuilt copyBuilt)
    : QObject(&view), view_(view), jobs_(jobs), beforeBuild_(std::move(beforeBuild)), copyBuilt_(std::move(copyBuilt)) {
  open_ = new QAction(Utf8("開啟所在資料夾(&O)"), this);
  copy_ = new QAction(Utf8("複製路徑(&C)"), this);
  copy_->setShortcut(QKeySequence::Copy);  // shown in the menu; the list itself takes the keys
  copy_->setShortcutVisibleInContextMenu(true);
  export_ = new QAction(Utf8("匯出全部(&E)…"), this);
  oneFileSystem_ = new QAction(Utf8("只搜尋同一個檔案系統(&F)"), this);
  oneFileSystem_->setCheckable(true);
  idleDays_ = new QAction(this);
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
  // A direct call: the build's thread is stopped and joined before the rows change.
  connect(&jobs_, &JobController::listAboutToChange, this, &ListActions::StopBuildForListChange, Qt::DirectConnection);
  connect(&jobs_, &JobController::listChanged, this, [this] { QUILLFEN_ASSERT(!task_.Running()); });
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
  // What the window adds to the list (sorting), after the list's own.
  if (!view_.actions().isEmpty()) {
    menu.addSeparator();
    menu.addActions(view_.actions());
  }
  // A choice for the next search, not an action on these rows.
  menu.addSeparator();
  menu.addAction(idleDays_);
  menu.addAction(oneFileSystem_);
  menu.exec(view_.viewport()->mapToGlobal(pos));
  menuRow_.reset();
}

void ListActions::OpenFolder(std::size_t row) {
  if (jobs_.Busy() || row >= jobs_.list().size()) return;
  OpenContainingFolder(view_.window(), AbsolutePath(jobs_.list().Path(row), WorkingFolder()));
}

void ListActions::CopyPaths() {
  const ResultList& list = jobs_.list();
  if (jobs_.Busy() || task_.Running() || !list.FirstSelected()) return;
  struct Copy {
    std::vector<MimeBytes> formats;  // the build's thread makes them, then the window's takes them
    bool outOfMemory = false;
  };
  auto copy = std::make_shared<Copy>();
  auto selection = std::make_shared<const RowSelection>(list.Selection());
  const std::size_t rows = list.SelectedCount();
  Build(
      Utf8("正在複製 %1 個檔案的路徑…").arg(rows), Utf8("清單已改變，路徑沒有複製。"), 2 * rows,
      [&list, selection, copy, folder = WorkingFolder(), rows, built = copyBuilt_](
          const std::atomic<bool>& stop, const BackgroundTask::Progress& progress) {
        try {
          QByteArray text = Bytes(PathLines({list, selection.get()}, {.stop = &stop, .progress = progress}));
          if (stop.load()) return;
          const auto after = [&](std::size_t done) { progress(rows + done); };
          QByteArray uris = Bytes(UriList({list, selection.get()}, folder, {.stop = &stop, .progress = after}));
          if (stop.load()) return;
          // PathLines is UTF-8 throughout, which text/plain means to Qt.
          copy->formats.push_back({.mimeType = QStringLiteral("text/plain"), .bytes = std::move(text)});
          copy->formats.push_back({.mimeType = QStringLiteral("text/uri-list"), .bytes = std::move(uris)});
          if (built) built(copy->formats);
        } catch (const std::bad_alloc&) {
          copy->formats.clear();
          copy->outOfMemory = true;
        }
      },
      [this, copy] {
        if (copy->outOfMemory) {
          ShowMessage(view_.window(), MessageKind::Error, Utf8("無法複製路徑：記憶體不足"));
          return;
        }
        // Nothing here reads a row or parses a line.
        QGuiApplication::clipboard()->setMimeData(new ReadyMimeData(std::move(copy->formats)));
      });
}

void ListActions::ExportList() {
  if (jobs_.Busy() || jobs_.list().empty()) return;
  std::string folder = jobs_.searchedFolder();
  if (folder.empty()) folder = WorkingFolder();
  folder = AbsolutePath(folder, WorkingFolder());
  if (!folder.ends_with('/')) folder += '/';
  const QString offered = PathText(folder) + Utf8(kOfferedExportName);
  const QString file = ChooseListFileToSave(view_.window(), Utf8("匯出清單"), offered);
  if (!file.isEmpty()) ExportTo(file);
}

bool ListActions::ExportTo(const QString& file) {
  const ResultList& list = jobs_.list();
  if (jobs_.Busy() || task_.Running()) return false;
  struct Export {
    bool written = false;
    QString reason;
  };
  auto result = std::make_shared<Export>();
  const bool selected = list.FirstSelected().has_value();
  auto selection = selected ? std::make_shared<const RowSelection>(list.Selection()) : nullptr;
  const std::size_t rows = selected ? list.SelectedCount() : list.size();
  Build(
      Utf8("正在匯出 %1 列…").arg(rows), Utf8("清單已改變，清單沒有匯出。"), rows,
      [&list, selection, result, file, form = ExportFormFor(PathBytes(file))](
          const std::atomic<bool>& stop, const BackgroundTask::Progress& progress) {
        try {
          const std::string bytes = ExportBytes({list, selection.get()}, form, {.stop = &stop, .progress = progress});
          if (stop.load()) return;
          QSaveFile out(file);
          result->written = out.open(QIODevice::WriteOnly) && WritePieces(out, bytes, stop) && out.commit();
          if (!result->written) {
            result->reason = Utf8(SaveFailure(out.error()));
            out.cancelWriting();
          }
        } catch (const std::bad_alloc&) {
          result->reason = Utf8("記憶體不足");
        }
      },
      [this, result, file, rows] {
        if (!result->written) {
          ShowMessage(view_.window(), MessageKind::Error,
                      Utf8("無法匯出清單到「") + ShownPathText(PathBytes(file)) + Utf8("」：") + result->reason);
          return;
        }
        emit exported(rows, file);
      });
  return true;
}

void ListActions::Build(const QString& what, const QString& stopped, std::size_t steps, BackgroundTask::Work work,
                        std::function<void()> done) {
  auto* progress = new QProgressDialog(what, Utf8("停止"), 0, 1000, view_.window());
  progress->setWindowTitle(view_.window()->windowTitle());
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  progress->setMinimumDuration(kProgressAfterMs);
  progress->hide();
  QTimer::singleShot(kProgressAfterMs, progress, [progress] { progress->show(); });
  // 停止, Escape or closing the window: the user stopped it, nothing is copied or written.
  const auto stop = [this] {
    task_.Stop();
    EndBuild();
  };
  connect(progress, &QProgressDialog::canceled, this, stop);
  connect(progress, &QDialog::rejected, this, stop);
  progress_ = progress;
  stoppedByChange_ = stopped;
  const auto shown = [this, steps](std::size_t done) {
    if (progress_ != nullptr && steps > 0) progress_->setValue(static_cast<int>(std::min(done, steps) * 1000 / steps));
  };
  auto run = [before = beforeBuild_, work = std::move(work)](const std::atomic<bool>& stop,
                                                             const BackgroundTask::Progress& report) {
    if (before) before(stop);
    if (!stop.load()) work(stop, report);
  };
  const auto notStarted = task_.Start(std::move(run), shown, [this, done = std::move(done)] {
    EndBuild();
    done();
  });
  if (notStarted) {
    EndBuild();
    ShowMessage(view_.window(), MessageKind::Error, JobStartFailureText(*notStarted));
  }
}

void ListActions::EndBuild() {
  if (progress_ != nullptr) {
    disconnect(progress_, nullptr, this, nullptr);
    progress_->hide();
    progress_->deleteLater();
  }
  progress_ = nullptr;
}

void ListActions::StopBuildForListChange() {
  if (!task_.Running()) return;
  task_.Stop();
  EndBuild();
  // Told once the list has changed: a message box now would run the event
  // loop in the middle of the change.
  QTimer::singleShot(0, this,
                     [this, stopped = stoppedByChange_] { ShowMessage(view_.window(), MessageKind::Error, stopped); });
}

}  // namespace quillfen
