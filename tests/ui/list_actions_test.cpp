#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "../gate.h"
#include "../jobs/listing_search.h"
#include "../temp_tree.h"
#include "core/result_list.h"
#include "ui/folder_field.h"
#include "ui/application.h"
#include "ui/file_dialogs.h"
#include "ui/folder_drop.h"
#include "ui/folder_opener.h"
#include "ui/form1.h"
#include "ui/list_actions.h"
#include "ui/message_box.h"
#include "ui/path_export.h"
#include "ui/path_text.h"
#include "ui/report_view.h"

using quillfen::MessageKind;
using quillfen::ResultList;
using quillfen::RowChoice;
using quillfen::TForm1;
using quillfen::testing::TempTree;

namespace {

// A name that is not UTF-8 (0xFF, and a lead byte cut short by a space).
const std::string kOdd = std::string("/t/odd\xFF\xE5 x.bak");

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), qsizetype(text.size())); }

QMimeData* FileUrls(const std::string& uriList) {
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/uri-list"), Bytes(uriList));
  return data;
}

// The enabled states of the menu's three items, in order.
using MenuState = QList<bool>;

}  // namespace

class ListActionsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempTree> settings_;
  std::vector<std::string> opened_;  // what the folder opener was asked to show
  std::vector<QString> errors_;
  // The file dialogs asked, answered by `dialogAnswer_` (empty: cancelled).
  std::vector<quillfen::FileDialogQuestion> dialogs_;
  QString dialogAnswer_;

  std::unique_ptr<TForm1> NewForm() {
    auto form = std::make_unique<TForm1>(settings_->Path("Setting.ini"));
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
    return form;
  }
  // Three rows, the middle one not UTF-8; the view selects rows `selected`.
  static void Fill(TForm1& form, std::initializer_list<int> selected) {
    form.Jobs().StartSearch(
        quillfen::testing::CustomSearch("/t/", "*"),
        quillfen::testing::Listing(
            {{.path = "/t/a.bak", .bytes = 100}, {.path = kOdd, .bytes = 5000}, {.path = "/t/sub/c.obj", .bytes = 1}}));
    QTRY_VERIFY(!form.Busy());
    for (int row : selected) {
      form.ListView1->selectionModel()->select(form.ListView1->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  // Starts a copy of two selected rows whose text is held on its thread
  // until the copy is stopped, the clipboard saying "before"; returns once
  // the build has reached `reached`.
  static ::quillfen::ListActions* HeldCopy(TForm1& form, quillfen::testing::Gate& reached) {
    Fill(form, {0, 1});
    auto* held = new quillfen::ListActions(*form.ListView1, form.Jobs(), [&reached](const std::atomic<bool>& stop) {
      reached.Open();
      while (!stop.load()) std::this_thread::yield();
    });
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    held->CopyPaths();
    reached.Wait();
    return held;
  }
  static ::quillfen::ListActions& Actions(TForm1& form) {
    return *form.ListView1->findChild<::quillfen::ListActions*>(QString(), Qt::FindDirectChildrenOnly);
  }
  static QPoint RowPoint(TForm1& form, int row) {
    return form.ListView1->visualRect(form.ListView1->model()->index(row, 0)).center();
  }
  // Right-clicks the list's viewport at `pos`; returns the menu's states, or
  // nothing when no menu opened. `pick` (if given) is triggered in the menu.
  static std::optional<MenuState> RightClick(TForm1& form, QPoint pos, const QString& pick = {}) {
    std::optional<MenuState> state;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      MenuState seen;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        seen << action->isEnabled();
        if (action->text() == pick) chosen = action;
      }
      state = seen;
      if (chosen) {
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
      } else {
        menu->close();
      }
    });
    QWidget* viewport = form.ListView1->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &event);
    QCoreApplication::processEvents();
    return state;
  }
  // A drag that enters `target` (the window when null) and is dropped there;
  // Qt delivers the drop only to where the drag was taken.
  static void Drop(TForm1& form, const std::string& uriList, QWidget* target = nullptr) {
    std::unique_ptr<QMimeData> data(FileUrls(uriList));
    QWidget* on = target ? target : &form;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(5, 5), actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(on, &enter);
    if (!enter.isAccepted()) return;
    QDropEvent drop(QPointF(5, 5), actions, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(on, &drop);
  }

 private slots:
  void init() {
    settings_ = std::make_unique<TempTree>();
    opened_.clear();
    errors_.clear();
    dialogs_.clear();
    dialogAnswer_.clear();
    quillfen::SetFolderOpener([this](QWidget*, const std::string& file) { opened_.push_back(file); });
    quillfen::SetMessagePresenter([this](QWidget*, MessageKind kind, const QString& text) {
      QVERIFY(kind == MessageKind::Error);
      errors_.push_back(text);
    });
    quillfen::SetFileDialogPresenter([this](QWidget*, const quillfen::FileDialogQuestion& question) {
      dialogs_.push_back(question);
      return dialogAnswer_;
    });
    QGuiApplication::clipboard()->clear();
  }
  void cleanup() {
    quillfen::SetFolderOpener({});
    quillfen::SetMessagePresenter({});
    quillfen::SetFileDialogPresenter({});
  }

  // The clipboard text, the uri-list and the exported file, byte for byte.
  void textsKeepEveryByte() {
    ResultList list;
    quillfen::testing::Fill(
        list, {{.path = "/t/a.bak", .bytes = 100},
               {.path = kOdd, .bytes = 5000},
               {.path = "rel/c d.obj", .bytes = std::uint64_t{1} << 40},  // a relative folder was searched
               {.path = "/t/%#?.~x", .bytes = 0}});

    QCOMPARE(quillfen::PathLines(list, RowChoice::Selected), std::string());
    QCOMPARE(quillfen::UriList(list, RowChoice::Selected, "/home/u"), std::string());
    // A name that is not UTF-8 as a shell takes it back.
    const std::string oddWord = "$'/t/odd\\xff\\xe5 x.bak'";
    QCOMPARE(quillfen::PathLines(list, RowChoice::All), "/t/a.bak\n" + oddWord + "\nrel/c d.obj\n/t/%#?.~x");
    QCOMPARE(quillfen::ExportBytes(list, RowChoice::All),
             "/t/a.bak\t100\n" + kOdd + "\t5000\nrel/c d.obj\t1099511627776\n/t/%#?.~x\t0\n");
    QCOMPARE(quillfen::UriList(list, RowChoice::All, "/home/u"), std::string("file:///t/a.bak\r\n"
                                                                             "file:///t/odd%FF%E5%20x.bak\r\n"
                                                                             "file:///home/u/rel/c%20d.obj\r\n"
                                                                             "file:///t/%25%23%3F.~x\r\n"));

    list.SetSelectedRange(1, 2, true);
    list.SetSelectedRange(3, 4, true);
    QCOMPARE(quillfen::PathLines(list, RowChoice::Selected), oddWord + "\n/t/%#?.~x");
    QCOMPARE(quillfen::ExportBytes(list, RowChoice::Selected), kOdd + "\t5000\n/t/%#?.~x\t0\n");
    QCOMPARE(quillfen::UriList(list, RowChoice::Selected, "/"),
             std::string("file:///t/odd%FF%E5%20x.bak\r\nfile:///t/%25%23%3F.~x\r\n"));

    // Qt reads the uri-list back to the same bytes.
    std::unique_ptr<QMimeData> data(FileUrls(quillfen::UriList(list, RowChoice::Selected, "/")));
    QCOMPARE(quillfen::DraggedLocalPath(*data), kOdd);

    QCOMPARE(std::string(quillfen::ContainingFolder("/t/sub/c.obj")), std::string("/t/sub/"));
    QCOMPARE(std::string(quillfen::ContainingFolder("/c.obj")), std::string("/"));
    QCOMPARE(quillfen::AbsolutePath("/t/x", "/w"), std::string("/t/x"));
    QCOMPARE(quillfen::AbsolutePath("t/x", "/w/"), std::string("/w/t/x"));
  }

  void ctrlCCopiesTheSelectedPaths() {
    auto form = NewForm();
    Fill(*form, {1, 2});
    form->ListView1->setFocus();
    QTest::keyClick(form->ListView1, Qt::Key_C, Qt::ControlModifier);
    // The text is built on a thread of its own; the clipboard gets it once it is done.
    QTRY_VERIFY(!Actions(*form).Building());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QCOMPARE(data->text(), QString("$'/t/odd\\xff\\xe5 x.bak'\n/t/sub/c.obj"));
    QCOMPARE(data->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///t/odd%FF%E5%20x.bak\r\nfile:///t/sub/c.obj\r\n"));

    // Nothing selected: the clipboard keeps what it had, not the current cell.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    form->ListView1->clearSelection();
    QTest::keyClick(form->ListView1, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!Actions(*form).Building());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  }

  // A copy longer than the pieces its text is made in (a mebibyte) keeps
  // every byte, names that are not UTF-8 included.
  void aLongCopyKeepsEveryByte() {
    auto form = NewForm();
    std::vector<quillfen::testing::ListedFile> files;
    for (int i = 0; i < 30000; ++i) {
      files.push_back(
          {.path = "/t/" + std::string(40, 'a') + std::to_string(100000 + i) + (i % 7 == 0 ? "\xFF\xE5" : "") + ".bak",
           .bytes = 1});
    }
    form->Jobs().StartSearch(quillfen::testing::CustomSearch("/t/", "*"), quillfen::testing::Listing(std::move(files)));
    QTRY_VERIFY(!form->Busy());
    form->btnSelectAll->click();
    const std::string expected = quillfen::PathLines(form->Results(), RowChoice::Selected);
    QVERIFY(expected.size() > (std::size_t{1} << 20));
    Actions(*form).CopyPaths();
    QTRY_VERIFY(!Actions(*form).Building());
    QVERIFY(quillfen::PathBytes(QGuiApplication::clipboard()->text()) == expected);
  }

  // A copy whose text is being built, held on its thread: past a quarter
  // second a progress window shows, and its 停止 ends the copy.
  void aLongCopyShowsProgressAndStops() {
    auto form = NewForm();
    quillfen::testing::Gate reached;
    quillfen::ListActions* held = HeldCopy(*form, reached);
    QVERIFY(held->Building());
    QProgressDialog* progress = nullptr;
    QTRY_VERIFY((progress = form->findChild<QProgressDialog*>()) != nullptr && progress->isVisible());
    QVERIFY(progress->labelText().contains(QString::fromUtf8("2 個檔案")));
    QList<QPushButton*> buttons = progress->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons[0]->text(), QString::fromUtf8("停止"));
    buttons[0]->click();
    QVERIFY(!held->Building());
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(errors_.empty());
  }

  // The list changes while a copy's text is built: the build stops before
  // the rows change, nothing is copied, and the user is told.
  void aChangeOfTheListStopsACopyFirst() {
    auto form = NewForm();
    quillfen::testing::Gate reached;
    quillfen::ListActions* held = HeldCopy(*form, reached);
    form->Jobs().StartSearch(quillfen::testing::CustomSearch("/u/", "*"),
                             quillfen::testing::Listing({{.path = "/u/z.bak", .bytes = 1}}));
    QVERIFY(!held->Building());
    QTRY_VERIFY(!form->Busy());
    QTRY_COMPARE(errors_.size(), std::size_t{1});
    QCOMPARE(errors_[0], QString::fromUtf8("清單已改變，路徑沒有複製。"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  }

  void menuItemsEnabledWhenTheyCanAct() {
    auto form = NewForm();
    const QPoint belowRows(50, form->ListView1->viewport()->height() - 5);
    QCOMPARE(RightClick(*form, belowRows), MenuState({false, false, false, true, true}));  // empty list; the sorts last

    Fill(*form, {});
    QCOMPARE(RightClick(*form, belowRows), MenuState({false, false, true, true, true}));
    form->ListView1->selectionModel()->select(form->ListView1->model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(RightClick(*form, belowRows), MenuState({false, true, true, true, true}));
    QCOMPARE(RightClick(*form, RowPoint(*form, 0)), MenuState({true, true, true, true, true}));
  }

  void noMenuWhileAJobRuns() {
    auto form = NewForm();
    Fill(*form, {0});
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    form->Jobs().StartRemoval(true, [&](const quillfen::RemovalItem&, bool) {
      std::unique_lock held(lock);
      entered = true;
      changed.notify_all();
      changed.wait(held, [&] { return release; });
      return quillfen::RemovalResult{};
    });
    {
      std::unique_lock held(lock);
      changed.wait(held, [&] { return entered; });
    }
    QVERIFY(form->Busy());
    QCOMPARE(RightClick(*form, RowPoint(*form, 1)), std::nullopt);
    QTest::mouseClick(form->ListView1->viewport(), Qt::LeftButton, {}, RowPoint(*form, 1));
    QTest::mouseDClick(form->ListView1->viewport(), Qt::LeftButton, {}, RowPoint(*form, 1));
    QVERIFY(opened_.empty());
    {
      std::lock_guard held(lock);
      release = true;
    }
    changed.notify_all();
    QTRY_VERIFY(!form->Busy());
  }

  void openFolderFromTheMenuAndByDoubleClick() {
    auto form = NewForm();
    Fill(*form, {});
    QVERIFY(RightClick(*form, RowPoint(*form, 1), QString::fromUtf8("開啟所在資料夾(&O)")));
    QCOMPARE(opened_, std::vector<std::string>{kOdd});
    QTest::mouseClick(form->ListView1->viewport(), Qt::LeftButton, {}, RowPoint(*form, 2));
    QTest::mouseDClick(form->ListView1->viewport(), Qt::LeftButton, {}, RowPoint(*form, 2));
    QCOMPARE(opened_, (std::vector<std::string>{kOdd, "/t/sub/c.obj"}));
  }

  void exportWritesTheSelectionOrEverything() {
    auto form = NewForm();
    Fill(*form, {1});
    TempTree out;
    const std::string file = out.Path("list.txt");
    // Cancelled: nothing is written.
    QVERIFY(RightClick(*form, RowPoint(*form, 1), QString::fromUtf8("匯出選取的項目(&E)…")));
    QCOMPARE(dialogs_.size(), std::size_t{1});
    QVERIFY(dialogs_[0].kind == quillfen::FileDialogQuestion::Kind::kTextFileToSave);
    QCOMPARE(dialogs_[0].title, QString::fromUtf8("匯出清單"));
    QVERIFY(!Actions(*form).Building());
    QVERIFY(!std::filesystem::exists(file));
    dialogAnswer_ = QString::fromStdString(file);
    QVERIFY(RightClick(*form, RowPoint(*form, 1), QString::fromUtf8("匯出選取的項目(&E)…")));
    QCOMPARE(dialogs_.size(), std::size_t{2});
    QTRY_VERIFY(!Actions(*form).Building());
    QCOMPARE(ReadAll(file), kOdd + "\t5000\n");
    // The status line says it was saved, and where.
    QVERIFY2(form->lblStatus->toolTip().startsWith(QString::fromUtf8("已匯出 1 列至「") + QString::fromStdString(file) +
                                                   QString::fromUtf8("」")),
             qPrintable(form->lblStatus->toolTip()));

    form->ListView1->clearSelection();
    QVERIFY(Actions(*form).ExportTo(QString::fromStdString(file)));  // replaces the file
    QTRY_VERIFY(!Actions(*form).Building());
    QCOMPARE(ReadAll(file), "/t/a.bak\t100\n" + kOdd + "\t5000\n/t/sub/c.obj\t1\n");
    QVERIFY(errors_.empty());

    // A file where its folder should be: nothing written, the user told why.
    const QString blocked = QString::fromStdString(out.Path("list.txt/inner.txt"));
    QVERIFY(Actions(*form).ExportTo(blocked));
    QTRY_VERIFY(!Actions(*form).Building());
    QCOMPARE(errors_.size(), std::size_t{1});
    QVERIFY(errors_[0].startsWith(QString::fromUtf8("無法匯出清單到「") + blocked + QString::fromUtf8("」：")));
    QCOMPARE(ReadAll(file), "/t/a.bak\t100\n" + kOdd + "\t5000\n/t/sub/c.obj\t1\n");
  }

  // The export's dialog as it runs: Qt's own, saving; a name typed without
  // a suffix gets ".txt" under the text filter and keeps none under all files.
  void theSaveDialogAddsTxtUnderTheTextFilterOnly() {
    TempTree out;
    const auto dialog = quillfen::TextFileSaveDialog(nullptr, QString::fromUtf8("匯出清單"));
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("匯出清單"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    const QStringList filters = dialog->nameFilters();
    QCOMPARE(filters, (QStringList{QString::fromUtf8("文字檔 (*.txt)"), QString::fromUtf8("所有檔案 (*)")}));
    const QString typed = QString::fromStdString(out.Path("list"));
    dialog->selectFile(typed);
    QCOMPARE(dialog->selectedFiles(), QStringList{typed + ".txt"});
    // The user picks the filter in its box.
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types != nullptr);
    QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(dialog->selectedNameFilter(), filters[1]);
    QCOMPARE(dialog->selectedFiles(), QStringList{typed});
    QTest::keyClick(types, Qt::Key_Up);
    QCOMPARE(dialog->selectedFiles(), QStringList{typed + ".txt"});
  }

  void droppedFolderFillsTheFolderField() {
    auto form = NewForm();
    TempTree tree;
    const std::string odd = tree.Path("d\xFF");  // a folder whose name is not UTF-8
    tree.File("d\xFF/f.txt");
    const std::string oddUri = "file://" + tree.root() + "d%FF";
    struct Case {
      const char* what;
      std::string uris;
      std::string expected;
    };
    const Case cases[] = {
        {"folder", oddUri + "\r\n", odd + "/"},
        {"folder with '/'", oddUri + "/\r\n", odd + "/"},
        {"file: its folder", oddUri + "/f.txt\r\n", odd + "/"},
        {"several: the first", "file://" + tree.root() + "\r\n" + oddUri + "\r\n", tree.root()},
        {"localhost", "file://localhost" + oddUri.substr(7) + "\r\n", odd + "/"},
        {"not a file URL", "https://example.org/x/\r\n", ""},
        {"another host's file", "file://elsewhere/tmp/\r\n", ""},
    };
    for (const Case& c : cases) {
      form->edtDir->setText(QStringLiteral("unchanged"));
      Drop(*form, c.uris);
      const std::string expected = c.expected.empty() ? "unchanged" : c.expected;
      QVERIFY2(form->edtDir->Folder() == expected,
               (std::string(c.what) + ": " + form->edtDir->text().toStdString()).c_str());
    }
    // Dropped on a line edit, a file URL still means the folder field.
    Drop(*form, oddUri + "/f.txt\r\n", form->edtType);
    QCOMPARE(form->edtDir->Folder(), odd + "/");
    QCOMPARE(form->edtType->text(), QStringLiteral("*.*"));
  }

  void dragsOfLocalFilesOnlyAndNeverAsAMove() {
    auto form = NewForm();
    for (const auto& [uris, taken] : {std::pair{std::string("file:///tmp/\r\n"), true},
                                      std::pair{std::string("https://example.org/\r\n"), false}}) {
      std::unique_ptr<QMimeData> data(FileUrls(uris));
      QDragEnterEvent enter(QPoint(300, 300), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
      enter.setDropAction(Qt::MoveAction);
      enter.ignore();
      QApplication::sendEvent(form.get(), &enter);
      QCOMPARE(enter.isAccepted(), taken);
      if (taken) QCOMPARE(enter.dropAction(), Qt::CopyAction);
    }
  }

  void nameColumnFollowsTheWindowWidth() {
    auto form = NewForm();
    QHeaderView* header = form->ListView1->header();
    QCOMPARE(header->sectionSize(0), 580);
    for (const auto& [width, expected] : {std::pair{1000, 846}, std::pair{734, 580}, std::pair{900, 746}}) {
      form->resize(width, form->height());
      QTRY_COMPARE(form->width(), width);
      QCOMPARE(header->sectionSize(0), expected);
      QCOMPARE(header->sectionSize(1), 85);
    }
  }
};

int main(int argc, char** argv) {
  quillfen::Application app(argc, argv);
  ListActionsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "list_actions_test.moc"
