#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <optional>

#include "../gate.h"
#include "../git_repo.h"
#include "../platform/private_mounts.h"
#include "../scoped_variable.h"
#include "../temp_tree.h"
#include "actions/pass_texts.h"
#include "actions/search_texts.h"
#include "core/size_text.h"
#include "gated_search.h"
#include "platform/program_path.h"
#include "ui/app_title.h"
#include "ui/application.h"
#include "ui/colour_contrast.h"
#include "ui/file_dialogs.h"
#include "ui/folder_field.h"
#include "ui/form1.h"
#include "ui/idle_days_dialog.h"
#include "ui/message_box.h"
#include "ui/path_text.h"
#include "ui/report_view.h"
#include "ui/row_delegate.h"
#include "ui/text_elision.h"

using quillfen::MessageKind;
using quillfen::TForm1;
using quillfen::testing::TempTree;

namespace {

struct Shown {
  MessageKind kind;
  QString text;
};

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Holds a removal pass at its first file until the test opens it, so that
// the test acts while the pass is surely running.
using quillfen::testing::Gate;
using quillfen::testing::GateDeadline;
using quillfen::testing::GatedSearch;

// A removal that waits at the gate before its first file and records the paths it was given.
quillfen::RemoveFunction GatedRemoval(Gate& gate, std::vector<std::string>& removed) {
  return [&gate, &removed](const quillfen::RemovalItem& item, bool) {
    if (removed.empty()) gate.Wait();
    removed.emplace_back(item.path);
    std::filesystem::remove(std::string(item.path));
    return quillfen::RemovalResult{};
  };
}

struct FileState {
  ino_t inode;
  std::string content;
  bool operator==(const FileState&) const = default;
};
std::optional<FileState> StateOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return FileState{.inode = st.st_ino, .content = std::string(std::istreambuf_iterator<char>(in), {})};
}

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT

 private:
  std::vector<Shown> shown_;
  QStringList questions_;  // every question asked, answered with answer_
  // Every file dialog asked, answered with dialogAnswer_ (empty: cancelled).
  std::vector<quillfen::FileDialogQuestion> dialogs_;
  QString dialogAnswer_;
  bool answer_ = true;
  std::unique_ptr<TempTree> files_;     // the tree searched
  std::unique_ptr<TempTree> settings_;  // where Setting.ini goes

  std::unique_ptr<TForm1> NewForm(const std::string& folder = {}) {
    // Each test's own state folder: a trash pass's record offers its undo to the next window.
    auto form = std::make_unique<TForm1>(
        settings_->Path("Setting.ini"),
        quillfen::WindowStart{.folder = folder, .keepLastFolder = false, .stateFolder = settings_->Path("state")});
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
    return form;
  }
  static void Search(TForm1& form, const std::string& folder) {
    form.edtDir->setText(QString::fromStdString(folder));
    QTest::mouseClick(form.btnSearch, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 20000);
  }
  static void Delete(TForm1& form) {
    QTest::mouseClick(form.btnDelete, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 20000);
  }
  // Where `widget` lies in `frame`, one of its ancestors.
  static QRect PlaceIn(const QWidget* frame, const QWidget* widget) {
    return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
  }
  static QList<bool> Buttons(const TForm1& form) {
    return {form.btnSelectDir->isEnabled(), form.btnSearch->isEnabled(), form.btnSelectAll->isEnabled(),
            form.btnSelectNone->isEnabled(), form.btnDelete->isEnabled()};
  }
  static void ClickHeader(TForm1& form, int column) {
    QHeaderView* header = form.ListView1->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
  }
  // The column and direction the header shows.
  static std::pair<int, Qt::SortOrder> Indicator(const TForm1& form) {
    const QHeaderView* header = form.ListView1->header();
    if (!header->isSortIndicatorShown()) return {-1, Qt::AscendingOrder};
    return {header->sortIndicatorSection(), header->sortIndicatorOrder()};
  }

 private slots:
  void init() {
    shown_.clear();
    quillfen::SetMessagePresenter(
        [this](QWidget*, MessageKind kind, const QString& text) { shown_.push_back({.kind = kind, .text = text}); });
    questions_.clear();
    answer_ = true;
    quillfen::SetQuestionPresenter([this](QWidget*, const QString& text) {
      questions_ << text;
      return answer_;
    });
    dialogs_.clear();
    dialogAnswer_.clear();
    quillfen::SetFileDialogPresenter([this](QWidget*, const quillfen::FileDialogQuestion& question) {
      dialogs_.push_back(question);
      return dialogAnswer_;
    });
    files_ = std::make_unique<TempTree>();
    settings_ = std::make_unique<TempTree>();
    files_->File("a.bak", 100);
    files_->File("sub/B.obj", 5000);
    files_->File("sub/deeper/c.~pas", 1);
    files_->File("keep.txt", 1);
  }
  void cleanup() {
    quillfen::SetMessagePresenter({});
    quillfen::SetQuestionPresenter({});
    quillfen::SetFileDialogPresenter({});
  }

  void controlsAsLaidOut() {
    auto form = NewForm();
    QCOMPARE(form->windowTitle(), Utf8(quillfen::kWindowCaption));
    QCOMPARE(form->size(), QSize(734, 554));  // the status line adds its height
    struct Expect {
      const char* name;
      QRect geometry;
      const char* text;
      bool enabled;
      bool inGroup;
    };
    const Expect table[] = {
        {"btnSelectDir", {588, 8, 120, 25}, "選擇資料夾(&F)", true, false},
        {"GroupBox1", {8, 37, 465, 76}, "欲刪除的檔案類型", true, false},
        {"btnSearch", {484, 40, 85, 25}, "開始搜尋(&S)", true, false},
        {"btnSelectAll", {484, 68, 85, 25}, "全選(&A)", false, false},
        {"btnSelectNone", {484, 96, 85, 25}, "全不選(&N)", false, false},
        {"cbxRecycle", {580, 72, 140, 17}, "丟到資源回收筒(&R)", true, false},
        {"btnDelete", {580, 96, 120, 25}, "刪除(&D)", false, false},
        {"ListView1", {0, 128, 733, 402}, "", true, false},
        {"cbxSubdir", {580, 44, 130, 17}, "搜尋子資料夾(&u)", true, false},
        {"edtDir", {8, 10, 565, 21}, nullptr, true, false},
        {"cbxCustom", {8, 24, 95, 20}, "自訂", true, true},
        {"edtType", {64, 24, 369, 21}, "*.*", true, true},
        // In the group's room right of the custom field, moving nothing.
        {"btnPresets", {436, 23, 24, 23}, "預設清單", true, true},
        {"cbx1", {8, 50, 52, 20}, "*.*~", true, true},
        {"cbx2", {73, 50, 52, 20}, "*.il?", true, true},
        {"cbx3", {138, 50, 52, 20}, "*.tds", true, true},
        {"cbx4", {204, 50, 52, 20}, "*.obj", true, true},
        {"cbx5", {269, 50, 52, 20}, "*.bak", true, true},
        {"cbx6", {334, 50, 52, 20}, "*.dsk", true, true},
        {"cbx7", {400, 52, 60, 17}, "*.~*", true, true},
        // The status line below the list, at the window's full width; its
        // buttons share the place at its right end.
        {"lblStatus", {4, 532, 726, 22}, nullptr, true, false},
        {"btnStop", {652, 533, 80, 20}, "停止(&T)", true, false},
        {"btnUndo", {652, 533, 80, 20}, "復原(&Z)", true, false},
    };
    for (const Expect& e : table) {
      QWidget* widget = form->findChild<QWidget*>(e.name);
      QVERIFY2(widget, e.name);
      const QWidget* frame = e.inGroup ? static_cast<QWidget*>(form->GroupBox1) : form.get();
      QCOMPARE(PlaceIn(frame, widget), e.geometry);
      QCOMPARE(widget->isEnabled(), e.enabled);
      QCOMPARE(widget->parentWidget() == form->GroupBox1, e.inGroup);
      QString text;
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
      if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
      if (e.text) QCOMPARE(text, QString::fromUtf8(e.text));
    }
    QCOMPARE(form->edtDir->text(), QString::fromStdString(quillfen::ProgramFolder()));
    QVERIFY(form->edtType->toolTip().startsWith(
        QString::fromUtf8("可使用萬用字元 * 跟 ? , 可輸入多組檔案類型, 彼此用 ; 隔開")));
    // Every control says what it does; the buttons name their keys.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
      if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)) {
        QVERIFY2(!widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
      }
    }
    QVERIFY(form->btnUndo->toolTip().contains("Ctrl+Z"));
    QVERIFY(form->btnDelete->toolTip().contains("Delete"));
    QVERIFY(form->cbx2->toolTip().contains(QString::fromUtf8("增量連結")));
    QVERIFY(form->cbx1->toolTip().contains(QString::fromUtf8("備份")));
    // Defaults with no Setting.ini: all masks but "*.dsk", subfolders, trash.
    QList<bool> ticks;
    for (auto* box : {form->cbx1, form->cbx2, form->cbx3, form->cbx4, form->cbx5, form->cbx6, form->cbx7,
                      form->cbxCustom, form->cbxSubdir, form->cbxRecycle}) {
      ticks << box->isChecked();
    }
    QCOMPARE(ticks, (QList<bool>{true, true, true, true, true, false, true, false, true, true}));
    QCOMPARE(form->ListView1->model()->headerData(0, Qt::Horizontal).toString(), QString("File Name"));
    QCOMPARE(form->ListView1->model()->headerData(1, Qt::Horizontal).toString(), QString("Size"));
    QCOMPARE(form->ListView1->columnWidth(0), 580);
    QCOMPARE(form->ListView1->columnWidth(1), 85);
    // The third column does not fit beside them at the default size: it
    // shows once the window is wider.
    QCOMPARE(form->ListView1->model()->headerData(2, Qt::Horizontal).toString(), QString("Modified"));
    QVERIFY(form->ListView1->header()->isSectionHidden(2));
    QVERIFY(!form->btnStop->isVisible());
    QVERIFY(!form->btnUndo->isVisible());

    // Tab order.
    const QList<QWidget*> chain{form->btnSelectDir, form->edtDir,       form->cbxCustom,     form->edtType,
                                form->btnPresets,   form->cbx1,         form->cbx2,          form->cbx3,
                                form->cbx4,         form->cbx5,         form->cbx6,          form->cbx7,
                                form->btnSearch,    form->btnSelectAll, form->btnSelectNone, form->cbxRecycle,
                                form->btnDelete,    form->ListView1,    form->cbxSubdir};
    for (int i = 0; i + 1 < chain.size(); ++i) {
      QWidget* next = chain[i]->nextInFocusChain();
      // Skip the list's viewport and widgets that take no focus, as Tab does.
      while (chain[i]->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
      QCOMPARE(next, chain[i + 1]);
    }
  }

  void searchListsSortedRowsAndEnablesButtons() {
    auto form = NewForm();
    form->edtDir->setText(QString::fromStdString("  " + files_->root().substr(0, files_->root().size() - 1) + " "));
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    QVERIFY(shown_.empty());
    QCOMPARE(form->edtDir->text(), QString::fromStdString(files_->root()));
    QTRY_VERIFY(!form->Busy());
    const auto& list = form->Results();
    QCOMPARE(list.size(), std::size_t{3});
    QCOMPARE(list.Path(0), files_->Path("a.bak"));
    QCOMPARE(list.Path(1), files_->Path("sub/B.obj"));
    QCOMPARE(list.Path(2), files_->Path("sub/deeper/c.~pas"));
    QCOMPARE(form->ListView1->model()->rowCount(), 3);
    QCOMPARE(form->ListView1->model()->index(1, 1).data().toString(), QString("5 KB"));
    QCOMPARE(Buttons(*form), (QList<bool>{true, true, true, true, true}));
    QCOMPARE(form->SortDirection(), 1);

    // No match anywhere: an empty list and the selection buttons stay off.
    form->cbx5->setChecked(false);
    form->cbx4->setChecked(false);
    form->cbx7->setChecked(false);
    Search(*form, files_->root());
    QCOMPARE(form->Results().size(), std::size_t{0});
    QCOMPARE(Buttons(*form), (QList<bool>{true, true, false, false, false}));
  }

  void refusalsShowTheirMessageAndChangeNothing() {
    auto form = NewForm();
    Search(*form, files_->root());
    const QList<bool> before = Buttons(*form);

    form->edtDir->setText(" \t ");
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(shown_[0].text, Utf8(quillfen::kNoFolderMessage));
    QVERIFY(shown_[0].kind == MessageKind::Plain);
    QCOMPARE(form->edtDir->text(), QString(" \t "));

    for (auto* box : {form->cbx1, form->cbx2, form->cbx3, form->cbx4, form->cbx5, form->cbx6, form->cbx7}) {
      box->setChecked(false);
    }
    form->edtDir->setText(" /nowhere ");
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    QCOMPARE(shown_.size(), std::size_t{2});
    QCOMPARE(shown_[1].text, Utf8(quillfen::kNoTypeMessage));
    QCOMPARE(form->edtDir->text(), QString("/nowhere"));  // trimmed, no '/' added
    QCOMPARE(form->Results().size(), std::size_t{3});     // the earlier results stay
    QCOMPARE(Buttons(*form), before);

    // A folder that is not there, or a file, is refused with what is wrong.
    form->cbx5->setChecked(true);
    const std::string missing = files_->Path("missing");
    const std::string file = files_->Path("keep.txt");
    for (const std::string& folder : {missing, file}) {
      form->edtDir->setText(QString::fromStdString(folder));
      QTest::mouseClick(form->btnSearch, Qt::LeftButton);
      QVERIFY(!form->Busy());
      QCOMPARE(shown_.back().text,
               QString::fromUtf8("資料夾不存在：「") + QString::fromStdString(folder) + QString::fromUtf8("」"));
    }
    QCOMPARE(shown_.size(), std::size_t{4});
    QCOMPARE(form->Results().size(), std::size_t{3});
    QCOMPARE(Buttons(*form), before);
  }

  // Opened at a folder that is not there (from the command line), the status
  // line says so until the first search.
  void aMissingStartFolderIsNamedOnTheStatusLine() {
    const std::string missing = files_->Path("missing") + "/";
    TForm1 form(settings_->Path("Setting.ini"), quillfen::WindowStart{.folder = missing, .keepLastFolder = false});
    QCOMPARE(form.lblStatus->toolTip(), QString::fromUtf8("共 0 個檔案，0 B　已選取 0 個檔案，0 B　資料夾不存在：") +
                                            QString::fromStdString(missing));
    TForm1 there(settings_->Path("Setting.ini"),
                 quillfen::WindowStart{.folder = files_->root(), .keepLastFolder = false});
    QVERIFY(!there.lblStatus->toolTip().contains(QString::fromUtf8("不存在")));
    form.show();
    Search(form, files_->root());
    QVERIFY(!form.lblStatus->toolTip().contains(QString::fromUtf8("不存在")));
  }

  void headerClicksAlternateAfterASearch() {
    auto form = NewForm();
    files_->File("z-small.bak", 1);
    Search(*form, files_->root());
    const auto& list = form->Results();
    auto firstPath = [&] { return std::string(list.Path(0)); };
    using Shown = std::pair<int, Qt::SortOrder>;
    QCOMPARE(Indicator(*form), Shown(0, Qt::AscendingOrder));
    ClickHeader(*form, 1);  // -1: ascending by size
    QCOMPARE(form->SortDirection(), -1);
    QCOMPARE(list.Bytes(0), std::uint64_t{1});
    QCOMPARE(Indicator(*form), Shown(1, Qt::AscendingOrder));
    ClickHeader(*form, 1);  // 1: descending
    QCOMPARE(form->SortDirection(), 1);
    QCOMPARE(list.Bytes(0), std::uint64_t{5000});
    QCOMPARE(Indicator(*form), Shown(1, Qt::DescendingOrder));
    ClickHeader(*form, 0);  // the toggle is shared: ascending by name
    QCOMPARE(form->SortDirection(), -1);
    QCOMPARE(firstPath(), files_->Path("a.bak"));
    QCOMPARE(Indicator(*form), Shown(0, Qt::AscendingOrder));
    ClickHeader(*form, 0);
    QCOMPARE(firstPath(), files_->Path("z-small.bak"));
    QCOMPARE(Indicator(*form), Shown(0, Qt::DescendingOrder));
    // A section that shows no sort column sorts nothing and keeps the toggle.
    for (const int section : {3, -1}) {
      form->ListView1ColumnClick(section);
      QCOMPARE(form->SortDirection(), 1);
      QCOMPARE(firstPath(), files_->Path("z-small.bak"));
      QCOMPARE(Indicator(*form), Shown(0, Qt::DescendingOrder));
    }
    // A new search sorts ascending by the last clicked column.
    Search(*form, files_->root());
    QCOMPARE(firstPath(), files_->Path("a.bak"));
    QCOMPARE(Indicator(*form), Shown(0, Qt::AscendingOrder));
  }

  // Ctrl+1, Ctrl+2 and Ctrl+3 sort as clicks on the File Name, Size and
  // Modified headers do, from the list or a field; the list's menu shows
  // them with their keys, and the order is told to assistive technology.
  void sortingByKeyboard() {
    auto form = NewForm();
    files_->File("z-small.bak", 0);
    for (const auto& [file, seconds] :
         {std::pair{"sub/deeper/c.~pas", 1'000'000'000}, std::pair{"a.bak", 1'200'000'000},
          std::pair{"sub/B.obj", 1'300'000'000}, std::pair{"z-small.bak", 1'400'000'000}}) {
      const timespec both[2] = {{.tv_sec = seconds, .tv_nsec = 0}, {.tv_sec = seconds, .tv_nsec = 0}};
      QCOMPARE(::utimensat(AT_FDCWD, files_->Path(file).c_str(), both, 0), 0);
    }
    Search(*form, files_->root());
    const auto& list = form->Results();
    const auto u = [](const char* text) { return QString::fromUtf8(text); };
    QCOMPARE(form->ListView1->accessibleDescription(), u("依 File Name 遞增排序"));
    const struct {
      QWidget* focused;
      Qt::Key key;
      std::string first;
      Qt::SortOrder order;
      const char* told;
    } presses[] = {
        {form->ListView1, Qt::Key_2, files_->Path("z-small.bak"), Qt::AscendingOrder, "依 Size 遞增排序"},
        {form->ListView1, Qt::Key_2, files_->Path("sub/B.obj"), Qt::DescendingOrder, "依 Size 遞減排序"},
        {form->edtDir, Qt::Key_1, files_->Path("a.bak"), Qt::AscendingOrder, "依 File Name 遞增排序"},
        {form->edtType, Qt::Key_1, files_->Path("z-small.bak"), Qt::DescendingOrder, "依 File Name 遞減排序"},
        {form->ListView1, Qt::Key_3, files_->Path("sub/deeper/c.~pas"), Qt::AscendingOrder, "依 Modified 遞增排序"},
        {form->edtDir, Qt::Key_3, files_->Path("z-small.bak"), Qt::DescendingOrder, "依 Modified 遞減排序"},
    };
    for (const auto& press : presses) {
      press.focused->setFocus();
      QTest::keyClick(press.focused, press.key, Qt::ControlModifier);
      QTRY_VERIFY(!form->Busy());
      QCOMPARE(std::string(list.Path(0)), press.first);
      QCOMPARE(form->ListView1->header()->sortIndicatorOrder(), press.order);
      QCOMPARE(form->ListView1->accessibleDescription(), u(press.told));
    }
    QStringList shownInMenu;
    for (const QAction* action : form->ListView1->actions()) {
      if (action->objectName() == QStringLiteral("actEmptyPass")) continue;  // a menu item alone
      QVERIFY(action->isShortcutVisibleInContextMenu());
      shownInMenu << action->text() + " " + action->shortcut().toString();
    }
    QCOMPARE(shownInMenu,
             (QStringList{u("依檔案名稱排序(&N) Ctrl+1"), u("依大小排序(&S) Ctrl+2"), u("依修改時間排序(&M) Ctrl+3")}));
  }

  void aStartFolderThatIsNotUtf8FindsItsFiles() {
    const std::string odd = "\xFF\xFE\xE9\x9C-dir";  // stray bytes and a cut-off character
    files_->File(odd + "/x.bak", 3);
    files_->File(odd + "/in\xC0\xAF/y.obj", 4);
    files_->File("other/z.bak", 5);
    auto form = NewForm();
    const std::string folder = files_->root() + odd;
    form->edtDir->setText(" " + quillfen::PathText(folder));
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    QVERIFY(shown_.empty());
    QTRY_VERIFY(!form->Busy());
    // The field, trimmed and given its '/', still names the folder byte for byte.
    QCOMPARE(form->edtDir->Folder(), folder + "/");
    const auto& list = form->Results();
    QCOMPARE(list.size(), std::size_t{2});
    QCOMPARE(list.Path(0), folder + "/in\xC0\xAF/y.obj");
    QCOMPARE(list.Path(1), folder + "/x.bak");
    // Shown with its stray bytes escaped.
    QCOMPARE(form->ListView1->model()->index(1, 0).data().toString(), quillfen::ShownPathText(folder + "/x.bak"));
    QVERIFY(form->ListView1->model()->index(1, 0).data().toString().contains("\\xff\\xfe\\xe9\\x9c-dir/x.bak"));
  }

  // The field shows a name that is not UTF-8 as the list does, and still
  // searches its bytes: as shown, with a subfolder typed after it, and
  // replaced by a folder typed by hand.
  void theFolderFieldShowsOddBytesAsTheListDoes() {
    const std::string odd = "\xE9t\xE9_dir";
    files_->File(odd + "/x.bak", 3);
    files_->File(odd + "/sub/y.bak", 4);
    files_->File("plain/z.bak", 5);
    const std::string folder = files_->root() + odd + "/";
    auto form = NewForm(folder);
    QCOMPARE(form->edtDir->text(), QString::fromStdString(files_->root()) + "\\xe9t\\xe9_dir/");
    QCOMPARE(form->edtDir->text(), quillfen::ShownPathText(folder));
    const struct {
      const char* typed;  // after the shown text, or replacing it when `replace`
      bool replace;
      std::string searched;
      std::size_t rows;
    } cases[] = {
        {"", false, folder, 2},
        {"sub", false, folder + "sub/", 1},
        {"plain", true, files_->root() + "plain/", 1},
    };
    for (const auto& c : cases) {
      form->edtDir->setFocus();
      if (c.replace) {
        form->edtDir->selectAll();
        QTest::keyClicks(form->edtDir, QString::fromStdString(files_->root()) + c.typed);
      } else {
        QTest::keyClick(form->edtDir, Qt::Key_End);
        QTest::keyClicks(form->edtDir, c.typed);
      }
      form->btnSearch->setFocus();
      QTest::keyClick(form->btnSearch, Qt::Key_Return);
      QTRY_VERIFY(!form->Busy());
      QCOMPARE(QString::fromStdString(form->LastSearchFolder()), QString::fromStdString(c.searched));
      QCOMPARE(form->Results().size(), c.rows);
      QCOMPARE(form->edtDir->text(), quillfen::ShownPathText(c.searched));
      if (!c.replace) QCOMPARE(form->Results().Path(0).substr(0, folder.size()), folder);
    }
  }

  void aLongPathKeepsItsFileNameInView() {
    const std::string deep = std::string(30, 'd') + "/" + std::string(30, 'e') + "/" + std::string(30, 'f') + "/" +
                             std::string(30, 'g') + "/" + std::string(30, 'h') + "/";
    files_->File(deep + "the-file-name.bak", 1);
    auto form = NewForm();
    Search(*form, files_->root());
    QAbstractItemModel* model = form->ListView1->model();
    int row = 0;
    while (row < model->rowCount() && !model->index(row, 0).data().toString().endsWith("the-file-name.bak")) ++row;
    QVERIFY(row < model->rowCount());
    const QString path = model->index(row, 0).data().toString();
    QCOMPARE(model->index(row, 0).data(Qt::ToolTipRole).toString(), path);
    // What the view draws in the column: the folder part loses its middle,
    // the file name stays whole.
    const QFontMetrics metrics(form->ListView1->font());
    const int room = form->ListView1->visualRect(model->index(row, 0)).width() - 6;
    QVERIFY(metrics.horizontalAdvance(path) > room);
    const QString drawn = quillfen::ElidedPath(path, metrics, room);
    QVERIFY2(drawn.endsWith("/the-file-name.bak"), qPrintable(drawn));
    QVERIFY2(drawn.startsWith(QString::fromStdString(files_->root()).left(4)), qPrintable(drawn));
    QVERIFY(metrics.horizontalAdvance(drawn) <= room);
    // A name too long on its own loses its middle, keeping its start and end;
    // a short folder part stays whole, a long one keeps its start in view.
    const QString longName = QString(200, 'n') + ".bak";
    const QString cut = quillfen::ElidedPath("/t/" + longName, metrics, room);
    QVERIFY2(cut.startsWith("/t/nnn") && cut.endsWith("n.bak") && cut.contains(QChar(0x2026)), qPrintable(cut));
    QVERIFY(metrics.horizontalAdvance(cut) <= room);
    const QString both = quillfen::ElidedPath("/home/" + QString(200, 'f') + "/" + longName, metrics, room);
    QVERIFY2(both.startsWith("/home/fff") && both.count(QChar(0x2026)) == 2 && both.contains("/nnn") &&
                 both.endsWith("n.bak"),
             qPrintable(both));
    QVERIFY(metrics.horizontalAdvance(both) <= room);
    const QString folderCut = quillfen::ElidedPath("/" + QString(200, 'f') + "/name.bak", metrics, room);
    QVERIFY2(folderCut.startsWith("/fff") && folderCut.contains(QChar(0x2026)) && folderCut.endsWith("f/name.bak"),
             qPrintable(folderCut));
    // A newline in a name shows escaped, in the row and in its tooltip: one line, one path.
    files_->File("two\nlines.bak", 1);
    Search(*form, files_->root());
    bool found = false;
    for (int r = 0; r < model->rowCount(); ++r) {
      const QString shown = model->index(r, 0).data().toString();
      if (!shown.endsWith("lines.bak")) continue;
      found = true;
      QVERIFY2(shown.endsWith("two\\nlines.bak") && !shown.contains('\n'), qPrintable(shown));
      QCOMPARE(model->index(r, 0).data(Qt::ToolTipRole).toString(), shown);
    }
    QVERIFY(found);
  }

  void returnPressesTheFocusedButtonOnly() {
    auto form = NewForm();
    form->activateWindow();
    form->edtDir->setText(QString::fromStdString(files_->root()));
    // In a field Return starts nothing: no button is the default.
    form->edtDir->setFocus();
    QTest::keyClick(form->edtDir, Qt::Key_Return);
    QVERIFY(!form->Busy());
    QCOMPARE(form->Results().size(), std::size_t{0});
    form->btnSearch->setFocus();
    QTest::keyClick(form->btnSearch, Qt::Key_Return);
    QTRY_VERIFY(!form->Busy());
    QCOMPARE(form->Results().size(), std::size_t{3});
    form->btnSelectAll->setFocus();
    QTest::keyClick(form->btnSelectAll, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form->Results().SelectedCount(), std::size_t{3});
  }

  void theFolderBrowserOpensAtTheTypedFolderInChinese() {
    auto form = NewForm();
    const QString typed = QString::fromStdString(files_->Path("sub"));
    form->edtDir->setText(typed);
    form->btnSelectDirClick();
    QCOMPARE(dialogs_.size(), std::size_t{1});
    const quillfen::FileDialogQuestion asked = dialogs_[0];
    QVERIFY(asked.kind == quillfen::FileDialogQuestion::Kind::kFolder);
    QCOMPARE(asked.title, QString::fromUtf8("請選擇一個要搜尋的資料夾."));
    QCOMPARE(asked.start, typed);
    QCOMPARE(form->edtDir->text(), typed);  // cancelled: the field is left as typed
    dialogAnswer_ = QString::fromStdString(files_->root());
    form->btnSelectDirClick();
    QCOMPARE(form->edtDir->text(), dialogAnswer_);  // chosen: the field takes it

    // The browser as it runs: folders only, where it was asked to open, Qt's own texts translated.
    const auto dialog = quillfen::FolderDialog(nullptr, asked.title, asked.start);
    QCOMPARE(dialog->windowTitle(), asked.title);
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
    QCOMPARE(dialog->directory().absolutePath(), typed);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons != nullptr);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));
  }

  // Qt's own dialog, translated, with dates and sizes written the program's
  // way rather than as LANG would have them.
  void fileDialogsShowDatesAndSizesInChinese() {
    QFileDialog dialog;
    quillfen::PrepareFileDialog(dialog);
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    dialog.setDirectory(QString::fromStdString(files_->root()));
    auto* proxy = dialog.proxyModel();
    QVERIFY(proxy != nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    QVERIFY(model != nullptr);
    const QString file = QString::fromStdString(files_->Path("a.bak"));
    const QModelIndex date = proxy->mapFromSource(model->index(file, 3));
    QTRY_VERIFY(!date.data().toString().isEmpty());
    QCOMPARE(date.data().toString(), QFileInfo(file).lastModified().toString("yyyy/MM/dd HH:mm"));
    QCOMPARE(proxy->mapFromSource(model->index(file, 1)).data().toString(), QLocale().formattedDataSize(100));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
  }

  void removalPassThroughTheWindow() {
    auto form = NewForm();
    form->cbxRecycle->setChecked(false);
    files_->File("twice.~x~", 7);  // matched by "*.*~" and "*.~*": listed twice
    Search(*form, files_->root());
    QCOMPARE(form->Results().size(), std::size_t{5});
    std::filesystem::remove(files_->Path("sub/B.obj"));  // gone by other means after the search
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    QCOMPARE(form->Results().SelectedCount(), std::size_t{5});
    QVERIFY(form->ListView1->hasFocus());
    Delete(*form);
    // Five rows, four files: the one listed twice is asked about once.
    QCOMPARE(questions_, QStringList{QString::fromUtf8("確定要永久刪除 4 個檔案（5.0 KB），可釋放 0 B 嗎？此動作無法復原。")});
    // Rows above the stale one went; it failed and stopped the pass.
    QCOMPARE(shown_.size(), std::size_t{1});
    QVERIFY(shown_[0].kind == MessageKind::Error);
    QVERIFY(shown_[0].text.contains("B.obj"));
    QVERIFY(!std::filesystem::exists(files_->Path("a.bak")));
    QVERIFY(std::filesystem::exists(files_->Path("twice.~x~")));
    QVERIFY(std::filesystem::exists(files_->Path("keep.txt")));
    const auto& list = form->Results();
    QVERIFY(list.size() >= 1);
    // The rows left selected are the failed one and those after it.
    QCOMPARE(list.SelectedCount(), list.size());
    QCOMPARE(Buttons(*form), (QList<bool>{true, true, true, true, true}));

    // Deselect the stale row and delete the rest: the file listed twice goes
    // once, its second row with it, and only the stale row stays.
    QTest::mouseClick(form->btnSelectNone, Qt::LeftButton);
    QCOMPARE(list.SelectedCount(), std::size_t{0});
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list.Path(i) != files_->Path("sub/B.obj")) {
        form->ListView1->selectionModel()->select(form->ListView1->model()->index(int(i), 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
    }
    Delete(*form);
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(list.size(), std::size_t{1});
    QCOMPARE(list.Path(0), files_->Path("sub/B.obj"));
    QVERIFY(!std::filesystem::exists(files_->Path("twice.~x~")));
  }

  // A folder row with a mount inside is marked, left out by 全選, and a
  // pass given it anyway (Ctrl+A in the list takes every row) goes past it
  // with a note instead of stopping there.
  void aRowWithAMountInsideIsMarkedLeftOutOfSelectAllAndSkipped() {
    if (quillfen::testing::EnterPrivateMounts() != 0) QSKIP("no mount namespace");
    files_->File("cache/mnt/.keep", 0);
    files_->File("cache/x.o", 5);
    const std::string mount = files_->Path("cache/mnt");
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0) QSKIP("cannot mount a tmpfs");
    auto form = NewForm();
    form->cbxRecycle->setChecked(false);
    form->cbxCustom->setChecked(true);
    form->edtType->setText(QStringLiteral("cache/"));
    Search(*form, files_->root());
    const auto& list = form->Results();
    std::size_t row = 0;
    while (row < list.size() && !list.Path(row).ends_with("cache/")) ++row;
    QVERIFY(row < list.size());
    for (int column : {0, 1}) {
      const QModelIndex cell = form->ListView1->model()->index(int(row), column);
      QVERIFY(cell.data(Qt::FontRole).value<QFont>().italic());
      QVERIFY(
          cell.data(Qt::ToolTipRole).toString().contains(QString::fromUtf8("無法刪除：內含另一個檔案系統的掛載點")));
    }
    QVERIFY(!form->ListView1->model()->index(int(row == 0), 0).data(Qt::FontRole).isValid());
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    QVERIFY(!list.Selected(row));
    QCOMPARE(list.SelectedCount(), list.size() - 1);
    QTest::mouseClick(form->btnSelectNone, Qt::LeftButton);
    form->ListView1->setFocus();
    QTest::keyClick(form->ListView1, Qt::Key_A, Qt::ControlModifier);  // the list's keys select as 全選 does
    QVERIFY(!list.Selected(row));
    QCOMPARE(list.SelectedCount(), list.size() - 1);
    // Picked by hand, it is selected, and the pass skips it.
    QAbstractItemView* view = form->ListView1;
    const QModelIndex marked = view->model()->index(int(row), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(marked).center());
    QVERIFY(list.Selected(row));
    Delete(*form);
    ::umount(mount.c_str());
    QCOMPARE(questions_.size(), 1);
    QVERIFY2(!questions_[0].contains(QString::fromUtf8("資料夾")),
             qPrintable(questions_[0]));      // the row is not asked about
    QCOMPARE(shown_.size(), std::size_t{0});  // no error box
    QCOMPARE(list.size(), std::size_t{1});
    QCOMPARE(quillfen::PassSummaryText(form->Jobs().lastPass()),
             std::string("已永久刪除 3 個檔案（5.0 KB），略過 1 個無法刪除的項目"));
    QVERIFY(std::filesystem::exists(files_->Path("cache/x.o")));
  }

  // The list's menu, by keyboard alone (Shift+F10, then its letter), turns
  // the one-file-system choice on: the next search leaves out a mount below
  // the folder, and the choice comes back in the next window.
  void theMenuKeepsTheSearchOnOneFileSystemAndTheChoiceIsSaved() {
    if (quillfen::testing::EnterPrivateMounts() != 0) QSKIP("no mount namespace");
    files_->Folder("mnt");
    const std::string mount = files_->Path("mnt");
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0) QSKIP("cannot mount a tmpfs");
    files_->File("mnt/far.bak", 7);
    struct Unmount {
      std::string at;
      ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mount};
    const auto listed = [](const TForm1& form) {
      std::vector<std::string> paths;
      for (std::size_t row = 0; row < form.Results().size(); ++row) paths.emplace_back(form.Results().Path(row));
      return paths;
    };
    // Opens the list's menu by keyboard; returns whether its last item was
    // checked, after typing `key` in it (none: closes it).
    const auto menuChoice = [this](TForm1& form, std::optional<Qt::Key> key) {
      bool checked = false;
      QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        checked = menu->actions().constLast()->isChecked();
        if (key) {
          QTest::keyClick(menu, *key);
        } else {
          menu->close();
        }
      });
      form.ListView1->setFocus();
      QTest::keyClick(form.ListView1, Qt::Key_F10, Qt::ShiftModifier);
      return checked;
    };
    const std::string far = files_->Path("mnt/far.bak");
    {
      auto form = NewForm();
      Search(*form, files_->root());
      QVERIFY(std::ranges::count(listed(*form), far) == 1);
      QVERIFY(!menuChoice(*form, Qt::Key_F));
      QVERIFY(menuChoice(*form, std::nullopt));
      Search(*form, files_->root());
      QVERIFY(std::ranges::count(listed(*form), far) == 0);
      QVERIFY(std::ranges::count(listed(*form), files_->Path("a.bak")) == 1);
      form->FormDestroy();
    }
    QVERIFY(quillfen::testing::ReadBytes(settings_->Path("Setting.ini"))->ends_with("[Quillfen]\nOneFileSystem=1\n"));
    auto form = NewForm();
    QVERIFY(menuChoice(*form, std::nullopt));
    Search(*form, files_->root());
    QVERIFY(std::ranges::count(listed(*form), far) == 0);
  }

  // By keyboard alone: the list's menu (Shift+F10, I) opens the idle days'
  // dialog, focused on its named spin box; 30 and Enter filter the next
  // searches, the status line counts the rows held back, and the choice
  // comes back in the next window.
  void theIdleDaysFilterTheSearchAndAreSaved() {
    const std::time_t old = std::time(nullptr) - 60 * 86400;
    for (const char* file : {"idle/app/Cargo.toml", "idle/app/src/main.rs"}) {
      files_->File(file, 1);
      const struct timespec times[2] = {{.tv_sec = old, .tv_nsec = 0}, {.tv_sec = old, .tv_nsec = 0}};
      QCOMPARE(::utimensat(AT_FDCWD, files_->Path(file).c_str(), times, 0), 0);
    }
    files_->File("idle/app/target/debug/app", 3);
    const std::string target = files_->Path("idle/app/target/");
    const auto idleAction = [](const TForm1& form) -> QAction* {
      for (QAction* action : form.findChildren<QAction*>()) {
        if (action->text().startsWith(QString::fromUtf8("閒置天數"))) return action;
      }
      return nullptr;
    };
    {
      auto form = NewForm();
      QVERIFY(idleAction(*form) != nullptr);
      QCOMPARE(idleAction(*form)->text(), QString::fromUtf8("閒置天數(&I)：不篩選…"));
      form->cbxCustom->setChecked(true);
      form->edtType->setText(QStringLiteral("target/"));
      bool focused = false;
      QString name;
      QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        // The dialog runs its own loop once the item is chosen.
        QTimer::singleShot(0, this, [&] {
          auto* dialog = qobject_cast<quillfen::IdleDaysDialog*>(QApplication::activeModalWidget());
          if (dialog == nullptr) return;
          QSpinBox* box = dialog->daysBox();
          focused = dialog->focusWidget() == box;
          name = box->accessibleName();
          QTest::keyClicks(box, QStringLiteral("30"));
          QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(menu, Qt::Key_I);
      });
      form->ListView1->setFocus();
      QTest::keyClick(form->ListView1, Qt::Key_F10, Qt::ShiftModifier);
      QVERIFY(focused);
      QCOMPARE(name, QString::fromUtf8("閒置天數"));
      QCOMPARE(idleAction(*form)->text(), QString::fromUtf8("閒置天數(&I)：30 天…"));
      Search(*form, files_->Path("idle"));
      QCOMPARE(form->Results().size(), std::size_t{1});
      QCOMPARE(std::string(form->Results().Path(0)), target);
      files_->File("idle/app/src/main.rs", 2);  // edited now: the project is active
      Search(*form, files_->Path("idle"));
      QCOMPARE(form->Results().size(), std::size_t{0});
      QVERIFY2(form->lblStatus->text().contains(QString::fromUtf8("，因專案仍在使用而略過 1 列")),
               qPrintable(form->lblStatus->text()));
      form->FormDestroy();
    }
    QVERIFY(quillfen::testing::ReadBytes(settings_->Path("Setting.ini"))->ends_with("[Quillfen]\nIdleDays=30\n"));
    auto form = NewForm();
    QCOMPARE(idleAction(*form)->text(), QString::fromUtf8("閒置天數(&I)：30 天…"));
  }

  // A tracked file is listed, marked with why it is guarded, and never
  // selected: not by 全選, Ctrl+A, a click, a Ctrl+click or a Shift range;
  // the totals count it apart.
  void aGuardedRowIsMarkedAndNeverSelected() {
    if (!quillfen::testing::HaveGit()) QSKIP("git is not installed");
    files_->File("repo/model.stl", 10);
    files_->File("repo/stray.stl", 20);
    QVERIFY(quillfen::testing::RunGit(files_->Path("repo"), "init -q"));
    QVERIFY(quillfen::testing::RunGit(files_->Path("repo"), "add model.stl"));
    auto form = NewForm();
    form->cbxCustom->setChecked(true);
    form->edtType->setText(QStringLiteral("*.stl"));
    Search(*form, files_->Path("repo/"));
    const auto& list = form->Results();
    QCOMPARE(list.size(), std::size_t{2});
    const int guarded = list.Path(0).ends_with("model.stl") ? 0 : 1;
    QAbstractItemView* view = form->ListView1;
    const QModelIndex marked = view->model()->index(guarded, 0);
    QVERIFY(marked.data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(marked.data(Qt::ToolTipRole).toString().contains(QString::fromUtf8("受保護：Git 追蹤中的檔案")));
    QVERIFY(!view->model()->index(1 - guarded, 0).data(Qt::FontRole).isValid());
    QVERIFY2(form->lblStatus->text().contains(QString::fromUtf8("共 2 個檔案，30 B（受保護 1 個）")),
             qPrintable(form->lblStatus->text()));

    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    QVERIFY(!list.Selected(guarded));
    QCOMPARE(list.SelectedCount(), std::size_t{1});
    QTest::mouseClick(form->btnSelectNone, Qt::LeftButton);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!list.Selected(guarded));
    QCOMPARE(list.SelectedCount(), std::size_t{1});
    const QPoint at = view->visualRect(marked).center();
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier}) {
      QTest::mouseClick(view->viewport(), Qt::LeftButton, modifier, at);
      QVERIFY(!list.Selected(guarded));
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(1 - guarded, 0)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    QVERIFY(!list.Selected(guarded));
    QCOMPARE(list.SelectedCount(), std::size_t{1});
    Delete(*form);
    QVERIFY(std::filesystem::exists(files_->Path("repo/model.stl")));
    QVERIFY(!std::filesystem::exists(files_->Path("repo/stray.stl")));
  }

  void theSelectionCannotChangeWhileAPassRuns() {
    for (const bool recycle : {false, true}) {
      auto form = NewForm();
      Search(*form, files_->root());
      QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
      Gate gate;
      std::vector<std::string> removed;
      form->Jobs().StartRemoval(recycle, GatedRemoval(gate, removed));
      QTRY_COMPARE(gate.Waiting(), 1);
      // Every way to deselect a row while the pass works on the first file.
      QAbstractItemView* view = form->ListView1;
      const QModelIndex second = view->model()->index(1, 0);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(second).center());
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(second).center());
      QTest::keyClick(view, Qt::Key_Down);
      view->selectionModel()->select(view->model()->index(2, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
      QCOMPARE(form->Results().SelectedCount(), std::size_t{3});
      QCOMPARE(view->selectionMode(), QAbstractItemView::NoSelection);
      QVERIFY(view->palette().color(QPalette::Active, QPalette::Highlight) !=
              form->btnDelete->palette().color(QPalette::Active, QPalette::Highlight));
      // Greyed, yet readable: the selected rows' text keeps a contrast of 4.5.
      for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const double contrast = quillfen::ContrastRatio(view->palette().color(group, QPalette::Highlight),
                                                        view->palette().color(group, QPalette::HighlightedText));
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
      }
      gate.Open();
      QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
      QCOMPARE(removed.size(), std::size_t{3});  // exactly the rows shown selected throughout
      QVERIFY(form->Results().empty());
      QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
      files_->File("a.bak", 100);
      files_->File("sub/B.obj", 5000);
      files_->File("sub/deeper/c.~pas", 1);
    }
  }

  void tabLeavesTheListWithoutMovingTheSelection() {
    auto form = NewForm();
    form->activateWindow();
    Search(*form, files_->root());
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    QAbstractItemView* view = form->ListView1;
    view->setCurrentIndex(view->model()->index(1, 0));
    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const struct {
      Qt::Key key;
      QWidget* next;
    } cases[] = {{Qt::Key_Tab, form->cbxSubdir}, {Qt::Key_Backtab, form->btnDelete}};
    for (const auto& c : cases) {
      view->setFocus();
      QTest::keyClick(view, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      QCOMPARE(QApplication::focusWidget(), c.next);
      QCOMPARE(form->Results().SelectedCount(), std::size_t{1});
      QVERIFY(form->Results().Selected(0));
      QCOMPARE(view->currentIndex().row(), 1);
    }
  }

  void theFocusGoesToTheListAfterASearchAndWhenStopHides() {
    auto form = NewForm();
    form->activateWindow();
    form->edtDir->setText(QString::fromStdString(files_->root()));
    form->btnSearch->setFocus();
    QTest::keyClick(form->btnSearch, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->ListView1));

    // Stop pressed by keyboard during a pass: the focus does not fall to the folder field.
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    Gate gate;
    std::vector<std::string> removed;
    form->Jobs().StartRemoval(true, GatedRemoval(gate, removed));
    QTRY_COMPARE(gate.Waiting(), 1);
    form->btnStop->setFocus();
    QTest::keyClick(form->btnStop, Qt::Key_Space);
    gate.Open();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QCOMPARE(removed.size(), std::size_t{1});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->ListView1));
    QVERIFY(form->lblStatus->text().contains(QString::fromUtf8("（已停止）")));
    const QString folder = form->edtDir->text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(form->edtDir->text(), folder);
  }

  void aPermanentRemovalAsksFirstAndATrashPassDoesNot() {
    TempTree data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path("share")));
    auto form = NewForm();
    Search(*form, files_->root());
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    form->cbxRecycle->setChecked(false);
    answer_ = false;  // 取消
    Delete(*form);
    QCOMPARE(questions_.size(), 1);
    QVERIFY(std::filesystem::exists(files_->Path("a.bak")));
    QCOMPARE(form->Results().SelectedCount(), std::size_t{3});
    QVERIFY(!form->btnUndo->isVisible());

    form->cbxRecycle->setChecked(true);
    form->ListView1->selectionModel()->select(form->ListView1->model()->index(2, 0),
                                              QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    Delete(*form);
    QCOMPARE(questions_.size(), 1);
    QVERIFY(!std::filesystem::exists(files_->Path("a.bak")));
    QVERIFY2(
        form->lblStatus->text().startsWith(QString::fromUtf8("已將 2 個檔案（5.0 KB）丟到資源回收筒　共 1 個檔案")),
        qPrintable(form->lblStatus->text()));
    QVERIFY(form->btnUndo->isVisible());
    // Nothing selected: nothing to ask about, no pass, and the undo offered
    // stays; the status line says why nothing happened, before the totals.
    for (const bool recycle : {false, true}) {
      form->cbxRecycle->setChecked(recycle);
      Delete(*form);
      QCOMPARE(questions_.size(), 1);
      QVERIFY(form->btnUndo->isVisible());
      QVERIFY(form->Jobs().CanUndo());
      QVERIFY(form->Jobs().lastPass().kind == quillfen::PassSummary::Kind::Trashed);
      QVERIFY2(form->lblStatus->text().startsWith(
                   QString::fromUtf8("沒有選取任何檔案　已將 2 個檔案（5.0 KB）丟到資源回收筒　共 1 個檔案")),
               qPrintable(form->lblStatus->text()));
    }
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QVERIFY(std::filesystem::exists(files_->Path("a.bak")));
    QCOMPARE(form->Results().SelectedCount(), std::size_t{2});
    qputenv("XDG_DATA_HOME", oldData);
  }

  // The list's menu offers to delete the last trash pass from the trash: the
  // real question takes Enter as 取消, and only a yes deletes the pass's
  // items (not another program's) and ends its undo.
  void emptyingTheLastPassAsksThenDeletesExactlyItsItems() {
    TempTree data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path("share")));
    auto form = NewForm();
    Search(*form, files_->root());
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    form->cbxRecycle->setChecked(true);
    Delete(*form);
    auto* empty = form->findChild<QAction*>(QStringLiteral("actEmptyPass"));
    QVERIFY(empty != nullptr && empty->isEnabled());
    const std::string trash = data.Path("share/Trash/");
    const std::size_t trashed = quillfen::testing::NamesIn(trash + "files").size();
    QCOMPARE(trashed, std::size_t{3});
    data.File("share/Trash/files/theirs.bak", 1);
    data.File("share/Trash/info/theirs.bak.trashinfo", 0);

    quillfen::SetQuestionPresenter({});
    QString asked;
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
    empty->trigger();
    QCOMPARE(asked, QString::fromUtf8("確定要從資源回收筒永久刪除上次丟入的 3 個檔案（5.0 KB）嗎？此動作無法復原。"));
    QVERIFY(!form->Busy());
    QCOMPARE(quillfen::testing::NamesIn(trash + "files").size(), trashed + 1);
    QVERIFY(form->Jobs().CanUndo());

    quillfen::SetQuestionPresenter([](QWidget*, const QString&) { return true; });
    empty->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QCOMPARE(quillfen::testing::NamesIn(trash + "files"), std::set<std::string>{"theirs.bak"});
    QCOMPARE(quillfen::testing::NamesIn(trash + "info"), std::set<std::string>{"theirs.bak.trashinfo"});
    QVERIFY(!form->Jobs().CanUndo());
    QVERIFY(!empty->isEnabled());
    QVERIFY(!form->btnUndo->isVisible());
    QVERIFY2(form->lblStatus->text().startsWith(QString::fromUtf8("已從資源回收筒永久刪除 3 個檔案（5.0 KB）")),
             qPrintable(form->lblStatus->text()));
    qputenv("XDG_DATA_HOME", oldData);
  }

  void theUndoOfATrashPassIsOfferedAfterARestart() {
    TempTree data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path("share")));
    const std::vector<std::string> paths{files_->Path("a.bak"), files_->Path("sub/B.obj"),
                                         files_->Path("sub/deeper/c.~pas")};
    {
      auto form = NewForm();
      Search(*form, files_->root());
      QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
      Delete(*form);
      for (const std::string& path : paths) QVERIFY(!std::filesystem::exists(path));
    }
    // The next window, with nothing searched: the pass is offered.
    auto form = NewForm();
    QVERIFY(form->btnUndo->isVisible());
    QVERIFY(form->lblStatus->text().startsWith(QString::fromUtf8("上次丟到資源回收筒的 3 個檔案（5.0 KB）可以復原")));
    QTest::mouseClick(form->btnUndo, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    for (const std::string& path : paths) QVERIFY(std::filesystem::exists(path));
    QCOMPARE(form->Results().size(), std::size_t{3});
    QCOMPARE(form->Results().SelectedCount(), std::size_t{3});
    QVERIFY(!form->btnUndo->isVisible());
    // Used up: the next window offers nothing.
    form.reset();
    QVERIFY(!NewForm()->btnUndo->isVisible());
    qputenv("XDG_DATA_HOME", oldData);
  }

  void undoPutsTheLastTrashPassBack() {
    TempTree data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path("share")));
    const std::vector<std::string> paths{files_->Path("a.bak"), files_->Path("sub/B.obj"),
                                         files_->Path("sub/deeper/c.~pas")};
    std::vector<std::optional<FileState>> before;
    for (const std::string& path : paths) before.push_back(StateOf(path));
    auto form = NewForm();
    form->activateWindow();
    Search(*form, files_->root());
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    Delete(*form);
    for (const std::string& path : paths) QVERIFY(!std::filesystem::exists(path));
    QVERIFY(form->btnUndo->isVisible());
    QCOMPARE(form->btnUndo->text(), QString::fromUtf8("復原(&Z)"));

    // Ctrl+Z in an edit field undoes the typing there, not the pass.
    form->edtType->setFocus();
    QTest::keyClicks(form->edtType, "x");
    QTest::keyClick(form->edtType, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!form->Busy());
    QVERIFY(!std::filesystem::exists(paths[0]));
    QVERIFY(form->btnUndo->isVisible());

    form->ListView1->setFocus();
    QTest::keyClick(form->ListView1, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QCOMPARE(shown_.size(), std::size_t{0});
    for (std::size_t i = 0; i < paths.size(); ++i) QCOMPARE(StateOf(paths[i]), before[i]);
    QVERIFY(std::filesystem::is_empty(data.Path("share/Trash/info")));
    QVERIFY(std::filesystem::is_empty(data.Path("share/Trash/files")));
    QCOMPARE(form->Results().size(), std::size_t{3});
    QCOMPARE(form->Results().SelectedCount(), std::size_t{3});
    for (std::size_t i = 0; i < 3; ++i) QVERIFY(form->Results().Selected(i));
    for (std::size_t i = 1; i < 3; ++i) {
      QVERIFY(quillfen::ComparePaths(form->Results().Path(i - 1), form->Results().Path(i)) <= 0);
    }
    QVERIFY(form->lblStatus->text().startsWith(QString::fromUtf8("已復原 3 個檔案（5.0 KB）　共 3 個檔案")));
    QVERIFY(!form->btnUndo->isVisible());  // offered once
    QVERIFY(QApplication::focusWidget() != form->edtDir && QApplication::focusWidget() != form->edtType);
    qputenv("XDG_DATA_HOME", oldData);
  }

  void escapeFromTheFolderFieldCloses() {
    auto form = NewForm();
    form->edtDir->setFocus();
    QTest::keyClick(form->edtDir, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
  }

  // The list follows the window's size; the folder field and the File Name
  // column take the width gained, 選擇資料夾 staying at the field's right.
  void theListAndTheFolderFieldFollowTheWindowSize() {
    auto form = NewForm();
    QHash<QString, QRect> before;
    for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      before[child->objectName()] = child->geometry();
    }
    form->resize(900, 700);
    QCOMPARE(form->ListView1->geometry(), QRect(0, 128, 899, 548));
    // Wide enough for the Modified column after Size; File Name takes the rest.
    QVERIFY(!form->ListView1->header()->isSectionHidden(2));
    QCOMPARE(form->ListView1->header()->sectionPosition(2), form->ListView1->columnWidth(0) + 85);
    QVERIFY(form->ListView1->columnWidth(0) > 580);
    QCOMPARE(form->edtDir->geometry(), QRect(8, 10, 565 + 166, 21));
    QCOMPARE(form->btnSelectDir->geometry(), QRect(588 + 166, 8, 120, 25));
    QCOMPARE(PlaceIn(form.get(), form->lblStatus), QRect(4, 678, 892, 22));  // the status line stays below the list
    QCOMPARE(PlaceIn(form.get(), form->btnStop), QRect(818, 679, 80, 20));
    form->resize(750, 400);
    QCOMPARE(form->ListView1->geometry(), QRect(0, 128, 749, 248));
    QCOMPARE(form->edtDir->geometry(), QRect(8, 10, 565 + 16, 21));
    QCOMPARE(form->ListView1->columnWidth(0), 580 + 16);
    QVERIFY(form->ListView1->header()->isSectionHidden(2));
    QCOMPARE(PlaceIn(form.get(), form->lblStatus), QRect(4, 378, 742, 22));
    // Never so small that a control is hidden: the list keeps a few rows.
    form->resize(300, 100);
    QCOMPARE(form->size(), QSize(734, 212));
    QVERIFY(form->ListView1->height() >= 60);
    for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // Back at the default width, every control is where it was laid out.
      if (child != form->ListView1 && !child->isAncestorOf(form->lblStatus) && before.contains(child->objectName())) {
        QCOMPARE(child->geometry(), before[child->objectName()]);
      }
    }
  }

  // The presets' menu offers each with what it catches; choosing one puts
  // its masks in the custom field, once, and ticks 自訂.
  void aPresetChosenFromItsMenuFillsTheCustomField() {
    auto form = NewForm();
    QVERIFY(form->btnPresets->accessibleName() == QString::fromUtf8("預設清單"));
    auto* menu = form->findChild<QMenu*>("presetMenu");
    QVERIFY(menu);
    QStringList names;
    for (QAction* item : menu->actions()) names << item->objectName();
    QCOMPARE(names, (QStringList{"c", "python", "node", "rust", "java", "dotnet", "haskell", "elixir", "zig", "latex",
                                 "editor", "os"}));
    const auto item = [&](const char* name) { return menu->findChild<QAction*>(name); };
    QCOMPARE(item("rust")->text(), QString::fromUtf8("rust：Cargo.toml 旁或內含 CACHEDIR.TAG 的 target/"));
    // Unticked, the field's "*.*" was not searched: the preset takes its place.
    QVERIFY(!form->cbxCustom->isChecked());
    item("rust")->trigger();
    QVERIFY(form->cbxCustom->isChecked());
    QCOMPARE(form->edtType->text(), QString("target/{../Cargo.toml|CACHEDIR.TAG}"));
    item("os")->trigger();
    item("rust")->trigger();
    QCOMPARE(form->edtType->text(), QString("target/{../Cargo.toml|CACHEDIR.TAG};.DS_Store;Thumbs.db"));
    form->edtType->setText(" *.o ; .DS_Store;");
    item("os")->trigger();
    QCOMPARE(form->edtType->text(), QString(" *.o ; .DS_Store;Thumbs.db"));
    // The button opens the menu under itself.
    QTest::mouseClick(form->btnPresets, Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
  }

  void settingsSavedAtCloseAndRestored() {
    {
      auto form = NewForm();
      form->cbx6->setChecked(true);
      form->cbx1->setChecked(false);
      form->cbxCustom->setChecked(true);
      form->edtType->setText(" *.tmp; *.log ");
      form->cbxRecycle->setChecked(false);
      form->cbxSubdir->setChecked(false);
      form->FormDestroy();
    }
    auto form = NewForm();
    QVERIFY(form->cbx6->isChecked());
    QVERIFY(!form->cbx1->isChecked());
    QVERIFY(form->cbxCustom->isChecked());
    QCOMPARE(form->edtType->text(), QString(" *.tmp; *.log "));
    QVERIFY(!form->cbxRecycle->isChecked());
    QVERIFY(!form->cbxSubdir->isChecked());
  }

  void unwritableSettingsRaiseTheirError() {
    auto form = std::make_unique<TForm1>(settings_->Path("missing-folder/Setting.ini"));
    try {
      form->FormDestroy();
      QFAIL("no error");
    } catch (const std::exception& error) {
      QCOMPARE(QString(error.what()),
               QString::fromStdString("Unable to write to " + settings_->Path("missing-folder/Setting.ini")));
    }
  }

  void closingDuringASearchClosesAtOnceAndSavesTheSettings() {
    Gate gate;  // outlives the form, whose end waits for the worker
    std::atomic<bool> passed{false};
    auto form = NewForm();
    form->Jobs().StartSearch({.startFolder = files_->root(), .custom = false, .customText = ""},
                             GatedSearch(gate, &passed));
    QTRY_COMPARE(gate.Waiting(), 1);
    form->cbx6->setChecked(true);  // changed during the search: still saved
    {
      // Were closing to wait for the worker, only the deadline would let it
      // go on, and it would be past the gate before the window closed.
      GateDeadline deadline(gate, std::chrono::seconds(5));
      form->close();
      QVERIFY(!form->isVisible());
      QVERIFY(!passed);
      QVERIFY(!deadline.Fired());
    }
    form->FormDestroy();
    form.reset();  // waits for the abandoned search's thread
    QVERIFY(passed);
    auto again = NewForm();
    QVERIFY(again->cbx6->isChecked());
  }

  void stopEndsASearchAndListsWhatWasFound() {
    Gate gate;
    auto form = NewForm();
    form->Jobs().StartSearch({.startFolder = files_->root(), .custom = false, .customText = ""}, GatedSearch(gate));
    QTRY_COMPARE(gate.Waiting(), 1);
    QVERIFY(form->btnStop->isVisible());
    QVERIFY(!form->btnSearch->isEnabled());
    QTest::mouseClick(form->btnStop, Qt::LeftButton);
    gate.Open();
    QTRY_VERIFY(!form->Busy());
    QVERIFY(!form->btnStop->isVisible());
    QVERIFY(form->Jobs().lastSearch().stopped);
    // What the search had found when it stopped, sorted.
    const auto& list = form->Results();
    QCOMPARE(list.size(), std::size_t{3});
    QCOMPARE(list.Path(0), files_->Path("a.bak"));
    QCOMPARE(list.Path(2), files_->Path("sub/deeper/c.~pas"));
    QCOMPARE(form->ListView1->model()->rowCount(), 3);
    QVERIFY(form->lblStatus->text().contains(QString::fromUtf8("搜尋已停止")));
    QCOMPARE(Buttons(*form), (QList<bool>{true, true, true, true, true}));
  }

  // Escape during a search stops it as 停止 does, from any control; what was
  // found is listed, and the next Escape closes.
  void escapeStopsASearchAndASecondOneCloses() {
    for (const bool endedFirst : {true, false}) {
      Gate gate;
      auto form = NewForm();
      form->Jobs().StartSearch({.startFolder = files_->root(), .custom = false, .customText = ""}, GatedSearch(gate));
      QTRY_COMPARE(gate.Waiting(), 1);
      form->edtDir->setFocus();
      QTest::keyClick(form->edtDir, Qt::Key_Escape);
      QVERIFY(form->isVisible());
      QVERIFY(form->Busy());
      if (!endedFirst) {
        // Still stopping: a second Escape closes at once, as closing during a search does.
        GateDeadline deadline(gate, std::chrono::seconds(5));
        QTest::keyClick(form->edtDir, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QVERIFY(!deadline.Fired());
        continue;
      }
      gate.Open();
      QTRY_VERIFY(!form->Busy());
      QVERIFY(form->Jobs().lastSearch().stopped);
      QCOMPARE(form->Results().size(), std::size_t{3});
      QVERIFY(form->lblStatus->text().contains(QString::fromUtf8("搜尋已停止")));
      QVERIFY(form->isVisible());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!form->isVisible());
    }
  }

  void theWindowStaysLiveDuringASearch() {
    Gate gate;
    auto form = NewForm();
    QStringList progress;
    connect(&form->Jobs(), &quillfen::JobController::searchProgress, [&] { progress << form->lblStatus->text(); });
    // A search run on the window's thread would hold it until the deadline.
    GateDeadline deadline(gate, std::chrono::seconds(5));
    // The loop runs on its own (QTRY_* would sleep between its turns) and the
    // probe, at each turn, notes the longest time since the last one. It
    // lets the worker go once the loop has shown the search's report and
    // turned a few more times with the worker held, and ends the loop once
    // the search is over.
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longest = 0;
    int heldTurns = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      longest = std::max(longest, now - lastTurn);
      lastTurn = now;
      if (heldTurns < 20) {
        if (gate.Waiting() == 1 && !progress.isEmpty() && ++heldTurns == 20) {
          QVERIFY(form->Busy());
          deadline.Open();
        }
      } else if (!form->Busy()) {
        loop.quit();
      }
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    clock.start();
    probe.start();
    form->Jobs().StartSearch({.startFolder = files_->root(), .custom = false, .customText = ""}, GatedSearch(gate));
    loop.exec();
    probe.stop();
    QVERIFY(!deadline.Fired());
    QVERIFY(!form->Busy());
    QVERIFY2(longest < 50, qPrintable(QString("the event loop stalled for %1 ms").arg(longest)));
    QCOMPARE(form->Results().size(), std::size_t{3});
    for (const QString& text : progress) QVERIFY2(text.startsWith(QString::fromUtf8("搜尋中")), qPrintable(text));
    QCOMPARE(progress.last(), QString::fromUtf8("搜尋中：已讀取 3 個資料夾，找到 3 個檔案，5.0 KB　") +
                                  QString::fromStdString(files_->root()));
  }

  void focusNeverFallsToACheckBox() {
    auto form = NewForm();
    form->activateWindow();
    form->btnSearch->setFocus();
    form->edtDir->setText(QString::fromStdString(files_->root()));
    QTest::keyClick(form->btnSearch, Qt::Key_Space);
    QVERIFY(form->Busy() || form->Results().size() == 3);
    QVERIFY(qobject_cast<QCheckBox*>(QApplication::focusWidget()) == nullptr);
    QTRY_VERIFY(!form->Busy());
    QVERIFY(qobject_cast<QCheckBox*>(QApplication::focusWidget()) == nullptr);
    const bool recycle = form->cbxRecycle->isChecked();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // meant for the button
    QCOMPARE(form->cbxRecycle->isChecked(), recycle);

    // The delete button hands the focus to the list, which still has rows.
    TempTree data;
    const quillfen::testing::ScopedVariable share("XDG_DATA_HOME", data.Path("share"));
    form->ListView1->selectionModel()->select(form->ListView1->model()->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form->btnDelete->setFocus();
    QTest::keyClick(form->btnDelete, Qt::Key_Space);
    QTRY_VERIFY(!form->Busy());
    QCOMPARE(form->Results().size(), std::size_t{2});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->ListView1));
  }

  // After every reset of the list the keys start from the first selected row
  // (or the first row): Home and End select exactly the first or the last row,
  // and with Shift add the rows from there.
  void homeAndEndAfterEveryReset() {
    TempTree data;
    const quillfen::testing::ScopedVariable share("XDG_DATA_HOME", data.Path("share"));
    const auto select = [](TForm1& form, std::initializer_list<int> rows) {
      for (int row : rows) {
        form.ListView1->selectionModel()->select(form.ListView1->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
    };
    // Each leaves the list just reset; the rows are a.bak, d.obj, e.bak, sub/B.obj, sub/deeper/c.~pas.
    const std::function<void(TForm1&)> situations[] = {
        [this](TForm1& form) { Search(form, files_->root()); },
        [this, select](TForm1& form) {
          Search(form, files_->root());
          form.ListView1->setCurrentIndex(form.ListView1->model()->index(3, 0));
          select(form, {1, 3});
          Search(form, files_->root());
        },
        // A pass that removes d.obj and fails at e.bak: e.bak and sub/B.obj stay selected.
        [this, select](TForm1& form) {
          Search(form, files_->root());
          select(form, {1, 2, 3});
          form.Jobs().StartRemoval(true, [](const quillfen::RemovalItem& item, bool) {
            if (std::string_view(item.path).ends_with("e.bak")) {
              return quillfen::RemovalResult{.error =
                                                 quillfen::ErrorOf(quillfen::RemovalAction::kTrash, item.path, EACCES)};
            }
            std::filesystem::remove(std::string(item.path));
            return quillfen::RemovalResult{};
          });
          QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 20000);
        },
        // A trash pass of a.bak and the last row, undone: both come back selected.
        [this, select](TForm1& form) {
          Search(form, files_->root());
          select(form, {0, 4});
          Delete(form);
          QTest::keyClick(form.ListView1, Qt::Key_Z, Qt::ControlModifier);
          QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 20000);
        },
    };
    const char* names[] = {"search", "second search", "pass", "undo"};
    using Rows = QList<int>;
    const struct {
      int situation;
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      Rows selected;
      int current;
    } cases[] = {
        {0, Qt::Key_End, {}, {4}, 4},
        {0, Qt::Key_Home, {}, {0}, 0},
        {0, Qt::Key_End, Qt::ShiftModifier, {0, 1, 2, 3, 4}, 4},
        {0, Qt::Key_Home, Qt::ShiftModifier, {0}, 0},
        {1, Qt::Key_End, {}, {4}, 4},
        {1, Qt::Key_Home, {}, {0}, 0},
        {1, Qt::Key_End, Qt::ShiftModifier, {0, 1, 2, 3, 4}, 4},
        {1, Qt::Key_Home, Qt::ShiftModifier, {0}, 0},
        // Four rows left, e.bak (1) and sub/B.obj (2) selected; the keys start at e.bak.
        {2, Qt::Key_End, {}, {3}, 3},
        {2, Qt::Key_Home, {}, {0}, 0},
        {2, Qt::Key_End, Qt::ShiftModifier, {1, 2, 3}, 3},
        {2, Qt::Key_Home, Qt::ShiftModifier, {0, 1, 2}, 0},
        // Five rows, a.bak (0) and sub/deeper/c.~pas (4) selected; the keys start at a.bak.
        {3, Qt::Key_End, {}, {4}, 4},
        {3, Qt::Key_Home, {}, {0}, 0},
        {3, Qt::Key_End, Qt::ShiftModifier, {0, 1, 2, 3, 4}, 4},
        {3, Qt::Key_Home, Qt::ShiftModifier, {0, 4}, 0},
    };
    for (const auto& c : cases) {
      const QString name =
          QString("%1: %2%3")
              .arg(names[c.situation], c.modifiers ? "Shift+" : "", c.key == Qt::Key_End ? "End" : "Home");
      files_->File("a.bak", 100);
      files_->File("d.obj", 2);
      files_->File("e.bak", 3);
      auto form = NewForm();
      form->activateWindow();
      situations[c.situation](*form);
      form->ListView1->setFocus();
      QTest::keyClick(form->ListView1, c.key, c.modifiers);
      Rows selected;
      for (std::size_t row = 0; row < form->Results().size(); ++row) {
        if (form->Results().Selected(row)) selected << int(row);
      }
      QVERIFY2(selected == c.selected, qPrintable(name));
      QVERIFY2(form->ListView1->currentIndex().row() == c.current, qPrintable(name));
    }
  }

  // Delete and Shift+Delete in the list start 刪除; Shift+F10 opens the
  // list's menu at the current row; during a pass none of them does
  // anything, and Escape stops the pass instead of closing.
  void listKeysAndEscapeDuringAPass() {
    TempTree data;
    const quillfen::testing::ScopedVariable share("XDG_DATA_HOME", data.Path("share"));
    auto form = NewForm();
    form->activateWindow();
    Search(*form, files_->root());
    QAbstractItemView* view = form->ListView1;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);  // a.bak alone

    // Shift+Delete asks the permanent question although the box says trash.
    answer_ = false;
    QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(questions_.size(), 1);
    QVERIFY(questions_[0].startsWith(QString::fromUtf8("確定要永久刪除 1 個檔案")));
    QVERIFY(std::filesystem::exists(files_->Path("a.bak")));
    // Delete with the box ticked: to the trash, unasked.
    QTest::keyClick(view, Qt::Key_Delete);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QCOMPARE(questions_.size(), 1);
    QVERIFY(!std::filesystem::exists(files_->Path("a.bak")));
    QVERIFY(form->btnUndo->isVisible());
    // Delete with the box cleared asks first.
    form->cbxRecycle->setChecked(false);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(questions_.size(), 2);
    QVERIFY(!form->Busy());
    form->cbxRecycle->setChecked(true);
    // In an edit field Delete is the field's own.
    form->edtDir->setFocus();
    form->edtDir->setCursorPosition(0);
    const QString folder = form->edtDir->text();
    QTest::keyClick(form->edtDir, Qt::Key_Delete);
    QCOMPARE(form->edtDir->text(), folder.mid(1));
    QVERIFY(!form->Busy());
    form->edtDir->setText(folder);

    // Shift+F10: the menu at the current row, its row's item enabled.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    QPoint menuAt;
    QStringList items;
    bool openEnabled = false;
    QTimer::singleShot(0, this, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      menuAt = menu->pos();
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) items << action->text();
      }
      openEnabled = menu->actions().constFirst()->isEnabled();
      menu->close();
    });
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(items, (QStringList{QString::fromUtf8("開啟所在資料夾(&O)"), QString::fromUtf8("複製路徑(&C)"),
                                 QString::fromUtf8("匯出選取的項目(&E)…"), QString::fromUtf8("依檔案名稱排序(&N)"),
                                 QString::fromUtf8("依大小排序(&S)"), QString::fromUtf8("依修改時間排序(&M)"),
                                 QString::fromUtf8("從資源回收筒清除上次丟入的項目(&X)…"),
                                 QString::fromUtf8("閒置天數(&I)：不篩選…"),
                                 QString::fromUtf8("只搜尋同一個檔案系統(&F)")}));
    QVERIFY(openEnabled);
    const QRect last = view->visualRect(view->model()->index(1, 0));
    const QRect lastOnScreen(view->viewport()->mapToGlobal(last.topLeft()), last.size());
    QVERIFY2(lastOnScreen.contains(menuAt), qPrintable(QString("menu at %1,%2").arg(menuAt.x()).arg(menuAt.y())));

    // During a pass held at its first file: no second pass, no question, no menu.
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    Gate gate;
    std::vector<std::string> removed;
    GateDeadline deadline(gate, std::chrono::seconds(10));
    form->Jobs().StartRemoval(true, GatedRemoval(gate, removed));
    QTRY_COMPARE(gate.Waiting(), 1);
    view->setFocus();
    bool menuShown = false;
    QTimer::singleShot(0, this, [&] {
      if (auto* menu = QApplication::activePopupWidget()) {
        menuShown = true;
        menu->close();
      }
    });
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QVERIFY(!menuShown);
    QCOMPARE(questions_.size(), 2);
    // Escape stops the pass after its current file; the window stays.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(form->isVisible());
    deadline.Open();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QVERIFY(!deadline.Fired());
    QCOMPARE(removed.size(), std::size_t{1});
    QVERIFY(form->lblStatus->text().contains(QString::fromUtf8("（已停止）")));
    QCOMPARE(form->Results().SelectedCount(), std::size_t{1});
    QVERIFY(form->isVisible());
    // With nothing running Escape closes.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
  }

  // Escape stops an undo too; what it left in the trash is still offered.
  void escapeStopsAnUndo() {
    TempTree data;
    const quillfen::testing::ScopedVariable share("XDG_DATA_HOME", data.Path("share"));
    auto form = NewForm();
    Search(*form, files_->root());
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    Delete(*form);
    QVERIFY(form->btnUndo->isVisible());
    Gate gate;
    std::atomic<int> calls{0};
    GateDeadline deadline(gate, std::chrono::seconds(10));
    form->Jobs().StartUndo([&](const quillfen::TrashedRow&) {
      if (calls++ == 0) gate.Wait();
      return quillfen::RemovalResult{};
    });
    QTRY_COMPARE(gate.Waiting(), 1);
    QTest::keyClick(form->edtDir, Qt::Key_Escape);
    QVERIFY(form->isVisible());
    deadline.Open();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    QVERIFY(!deadline.Fired());
    QCOMPARE(calls.load(), 1);
    QVERIFY(form->isVisible());
    QVERIFY(form->lblStatus->text().contains(QString::fromUtf8("（已停止）")));
    QVERIFY(form->btnUndo->isVisible());
  }

  // A second Escape during a pass closes the window, as Escape always did.
  void aSecondEscapeDuringAPassCloses() {
    auto form = NewForm();
    Search(*form, files_->root());
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    Gate gate;
    std::vector<std::string> removed;
    GateDeadline deadline(gate, std::chrono::seconds(10));
    form->Jobs().StartRemoval(true, GatedRemoval(gate, removed));
    QTRY_COMPARE(gate.Waiting(), 1);
    QTest::keyClick(form->edtDir, Qt::Key_Escape);
    QVERIFY(form->isVisible());
    QTest::keyClick(form->edtDir, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    deadline.Open();
    form.reset();
  }

  void theStatusLineShowsTheTotals() {
    // One file written for real: it takes blocks on disk, the others (made
    // by a truncate) none, so what removing a selection frees is that
    // file's blocks or nothing.
    std::ofstream(files_->Path("sub/B.obj"), std::ios::binary) << std::string(5000, 'x');
    struct stat written {};
    QCOMPARE(::stat(files_->Path("sub/B.obj").c_str(), &written), 0);
    const QString disk = QString::fromStdString(quillfen::ShortSizeText(static_cast<std::uint64_t>(written.st_blocks) * 512));
    auto form = NewForm();
    QCOMPARE(form->lblStatus->text(), QString::fromUtf8("共 0 個檔案，0 B　已選取 0 個檔案，0 B"));
    Search(*form, files_->root());
    // The list's total says what removing every row frees, the selection's what removing it does.
    QCOMPARE(form->lblStatus->text(), QString::fromUtf8("共 3 個檔案，5.0 KB，可釋放 %1　已選取 0 個檔案，0 B").arg(disk));
    QTest::mouseClick(form->btnSelectAll, Qt::LeftButton);
    QCOMPARE(form->lblStatus->text(),
             QString::fromUtf8("共 3 個檔案，5.0 KB，可釋放 %1　已選取 3 個檔案，5.0 KB，可釋放 %1").arg(disk));
    form->ListView1->selectionModel()->select(form->ListView1->model()->index(1, 0),
                                              QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QCOMPARE(form->lblStatus->text(),
             QString::fromUtf8("共 3 個檔案，5.0 KB，可釋放 %1　已選取 2 個檔案，101 B，可釋放 0 B").arg(disk));
  }

  void aFailedSearchSaysWhyOnceAndLeavesTheWindowIdle() {
    auto form = NewForm();
    Search(*form, files_->root());
    QVERIFY(!form->Results().empty());
    form->Jobs().StartSearch({.startFolder = files_->root(), .custom = false, .customText = ""},
                             [](auto&&...) -> quillfen::SearchOutcome { throw std::bad_alloc(); });
    QTRY_VERIFY_WITH_TIMEOUT(!form->Busy(), 20000);
    const QString failed = QString::fromUtf8("搜尋失敗：記憶體不足");
    QCOMPARE(shown_.size(), std::size_t{1});
    QVERIFY(shown_[0].kind == MessageKind::Error);
    QCOMPARE(shown_[0].text, failed);
    QCOMPARE(form->lblStatus->text(), failed);
    QVERIFY(form->Results().empty());
    QCOMPARE(form->ListView1->model()->rowCount(), 0);
    QVERIFY(form->btnSearch->isEnabled());
    QVERIFY(form->btnSelectDir->isEnabled());
    for (QPushButton* button : {form->btnSelectAll, form->btnSelectNone, form->btnDelete}) {
      QVERIFY(!button->isEnabled());  // nothing listed to select or remove
    }
    QVERIFY(!form->btnStop->isVisible());
  }

  void anExceptionInAHandlerReachesTheErrorBox() {
    struct Thrower : QObject {
      bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("disk on fire");
        return QObject::event(event);
      }
    } thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(shown_.size(), std::size_t{2});  // the loop went on to the second
    QVERIFY(shown_[0].kind == MessageKind::Error);
    QCOMPARE(shown_[0].text, QString("disk on fire"));
  }
};

int main(int argc, char** argv) {
  quillfen::Application app(argc, argv);
  Form1Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "form1_test.moc"
