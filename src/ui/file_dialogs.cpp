/*
 * Builds and runs the folder browser and the list's save dialog. Each Choose function first looks
 * for an installed presenter and hands it the question; otherwise it builds a dialog and runs it
 * modally through Run. Both builders pass their dialog through PrepareFileDialog, which swaps in
 * Qt's own widgets and a proxy model that rewrites dates and sizes. The presenter is one shared
 * static, so setting it affects every later question.
 */
#include "ui/file_dialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <utility>

#include "ui/date_text.h"

namespace quillfen {
namespace {

constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// Returned by reference, so an assignment in SetFileDialogPresenter reaches both Choose functions.
// It starts empty, which tests as false and selects the real dialogs.
FileDialogPresenter& Presenter() {
  static FileDialogPresenter presenter;
  return presenter;
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The file the user chose in `dialog`, or empty when cancelled.
QString Run(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

// The file system model writes its sizes and dates in the locale LANG names;
// these are written again in the program's own (the default locale).
class LocalTexts : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // Only the displayed text of the date and size columns is replaced. Other roles, other columns
  // and a folder's size keep the base model's answer.
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr || role != Qt::DisplayRole || !index.isValid()) return QIdentityProxyModel::data(index, role);
    // The file system model accepts only its own indexes, so the proxy's index is mapped first.
    const QModelIndex source = mapToSource(index);
    if (index.column() == kDateColumn) return files->lastModified(source).toString(QString::fromLatin1(kDateFormat));
    if (index.column() == kSizeColumn && !files->isDir(source)) return QLocale().formattedDataSize(files->size(source));
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

void PrepareFileDialog(QFileDialog& dialog) {
  // This comes first: the proxy model and the tree view looked up below need Qt's widgets, which a
  // native dialog does not have.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new LocalTexts(&dialog));
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    // Room for a date.
    const QString longest = WidestDateText();
    const int width = details->fontMetrics().horizontalAdvance(longest) + 2 * details->fontMetrics().averageCharWidth();
    // The larger width wins, so a column that is already wider is never narrowed.
    details->header()->resizeSection(kDateColumn, std::max(details->header()->sectionSize(kDateColumn), width));
    // Wide enough to show the date beside a name, where the screen allows.
    const int wanted = dialog.sizeHint().width() + width / 2;
    // At most nine tenths of the screen: with 1000 pixels available, a wanted 1100 becomes 900.
    // Without a screen there is no cap.
    const int room = dialog.screen() != nullptr ? dialog.screen()->availableGeometry().width() * 9 / 10 : wanted;
    dialog.resize(std::max(dialog.width(), std::min(wanted, room)), dialog.height());
  }
}

std::unique_ptr<QFileDialog> FolderDialog(QWidget* parent, const QString& title, const QString& start) {
  auto dialog = std::make_unique<QFileDialog>(parent, title, start);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  PrepareFileDialog(*dialog);
  return dialog;
}

std::unique_ptr<QFileDialog> ListSaveDialog(QWidget* parent, const QString& title, const QString& start) {
  struct Type {
    const char* filter;
    const char* suffix;
  };
  static constexpr Type kTypes[] = {
      {"清單：大小與路徑 (*.txt)", "txt"},
      {"以 NUL 結尾的路徑 (*.nul)", "nul"},
      {"JSON 行 (*.jsonl)", "jsonl"},
      {"所有檔案 (*)", ""},
  };
  QStringList filters;
  for (const Type& type : kTypes) filters << Utf8(type.filter);
  auto dialog = std::make_unique<QFileDialog>(parent, title);
  dialog->setNameFilters(filters);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  PrepareFileDialog(*dialog);
  // Set here for the first type, because filterSelected reports only later choices.
  dialog->setDefaultSuffix(QString::fromLatin1(kTypes[0].suffix));
  const QFileInfo offered(start);
  if (!start.isEmpty()) {
    dialog->setDirectory(offered.absolutePath());
    dialog->selectFile(offered.fileName());
  }
  QFileDialog* shown = dialog.get();
  // The filters are captured by value, as the handler outlives this call.
  QObject::connect(shown, &QFileDialog::filterSelected, shown, [shown, filters](const QString& filter) {
    const qsizetype index = filters.indexOf(filter);
    if (index < 0) return;
    const QString suffix = QString::fromLatin1(kTypes[index].suffix);
    shown->setDefaultSuffix(suffix);
    // The name in its field takes the type's suffix when it has one of ours.
    auto* name = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr || suffix.isEmpty()) return;
    QString text = name->text();
    for (const Type& type : kTypes) {
      const QString own = QLatin1Char('.') + QString::fromLatin1(type.suffix);
      // The empty suffix is skipped, since its "." would match any name ending in a dot.
      if (type.suffix[0] != '\0' && text.endsWith(own, Qt::CaseInsensitive)) {
        text.chop(own.size());
        // Picking JSON lines turns "list.txt" into "list.jsonl".
        name->setText(text + QLatin1Char('.') + suffix);
        // Stops at one suffix: going on, "a.nul.txt" would lose ".nul" as well.
        return;
      }
    }
  });
  return dialog;
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
  if (Presenter())
    return Presenter()(parent, {.kind = FileDialogQuestion::Kind::kFolder, .title = title, .start = start});
  // The temporary dialog lives until Run has returned its copy of the path.
  return Run(*FolderDialog(parent, title, start));
}

QString ChooseListFileToSave(QWidget* parent, const QString& title, const QString& start) {
  if (Presenter())
    return Presenter()(parent, {.kind = FileDialogQuestion::Kind::kListToSave, .title = title, .start = start});
  return Run(*ListSaveDialog(parent, title, start));
}

void SetFileDialogPresenter(FileDialogPresenter presenter) { Presenter() = std::move(presenter); }

}  // namespace quillfen
