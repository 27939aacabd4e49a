#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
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
#include "actions/shown_name.h"
#include "actions/shown_name_reading.h"
#include "core/result_list.h"
#include "ui/application.h"
#include "ui/file_dialogs.h"
#include "ui/folder_drop.h"
#include "ui/folder_field.h"
#include "ui/folder_opener.h"
#include "ui/form1.h"
#include "ui/list_actions.h"
#include "ui/message_box.h"
#include "ui/path_export.h"
#include "ui/path_text.h"
#include "ui/ready_mime_data.h"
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

// Names a line-based form must not let break, merge or read as another:
// a newline, a tab, a backslash, bytes that are not UTF-8, U+202E, and a
// name that already looks quoted.
const std::vector<std::string> kHardNames = {
    "/t/two\nlines.bak",    "/t/tab\there.bak",          "/t/back\\slash\\x41.bak",
    "/t/bad\xFF\xE5 x.bak", "/t/rlo\xE2\x80\xAEo.cod.o", "/t/$'quoted'.bak",
};

// A JSON string's text back to its bytes, \udc80..\udcff as the byte they
// stand for; `at` is past its opening quote, and is left past its close.
std::string ReadJsonString(std::string_view text, std::size_t& at) {
  std::string bytes;
  while (at < text.size() && text[at] != '"') {
    if (text[at] != '\\') {
      bytes += text[at++];
      continue;
    }
    const char kind = text[at + 1];
    at += 2;
    if (kind == 'n') {
      bytes += '\n';
    } else if (kind == 't') {
      bytes += '\t';
    } else if (kind == 'u') {
      const unsigned u = std::stoul(std::string(text.substr(at, 4)), nullptr, 16);
      at += 4;
      if (u >= 0xDC80 && u <= 0xDCFF) {
        bytes += static_cast<char>(u - 0xDC00);
      } else {
        // The writer escapes only ASCII controls and stray bytes.
        bytes += u < 0x80 ? std::string(1, static_cast<char>(u)) : std::string("(unexpected escape)");
      }
    } else {
      bytes += kind;  // '"' or '\\'
    }
  }
  ++at;
  return bytes;
}

// A list written in `form`, read back as a script would: its rows' paths
// and byte counts.
std::vector<std::pair<std::string, std::uint64_t>> ReadBack(const std::string& text, quillfen::OutputForm form) {
  std::vector<std::pair<std::string, std::uint64_t>> rows;
  const char end = form == quillfen::OutputForm::kNul ? '\0' : '\n';
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t stop = text.find(end, at);
    if (stop == std::string::npos) {
      rows.push_back({"(not ended) " + text.substr(at), 0});
      break;
    }
    const std::string line = text.substr(at, stop - at);
    at = stop + 1;
    if (form == quillfen::OutputForm::kNul) {
      rows.push_back({line, 0});
    } else if (form == quillfen::OutputForm::kLines) {
      const std::size_t tab = line.find('\t');
      rows.push_back({quillfen::testing::ReadShownName(line.substr(tab + 1)).value_or("(unreadable) " + line),
                      std::stoull(line.substr(0, tab))});
    } else {
      std::size_t pos = std::string_view("{\"path\":\"").size();
      std::string path = ReadJsonString(line, pos);
      const std::size_t bytes = line.find("\"bytes\":", pos) + std::string_view("\"bytes\":").size();
      rows.push_back({std::move(path), std::stoull(line.substr(bytes))});
    }
  }
  return rows;
}

// A plain-text copy read back: a line that begins with "$'" is a shell's
// word, every other line the path's own bytes.
std::vector<std::string> ReadCopy(const std::string& text) {
  std::vector<std::string> paths;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t stop = text.find('\n', at);
    if (stop == std::string::npos) stop = text.size();
    const std::string line = text.substr(at, stop - at);
    at = stop + 1;
    if (!line.starts_with("$'")) {
      paths.push_back(line);
      continue;
    }
    std::string path;
    for (std::size_t i = 2; i + 1 < line.size(); ++i) {
      if (line[i] != '\\') {
        path += line[i];
      } else if (line[i + 1] == 'x') {
        path += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        path += line[++i];
      }
    }
    paths.push_back(line.ends_with('\'') ? path : "(unclosed) " + line);
  }
  return paths;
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
    QCOMPARE(quillfen::ExportBytes(list, RowChoice::All, quillfen::OutputForm::kLines),
             "100\t/t/a.bak\n5000\t/t/odd\\xff\\xe5 x.bak\n1099511627776\trel/c d.obj\n0\t/t/%#?.~x\n");
    QCOMPARE(quillfen::UriList(list, RowChoice::All, "/home/u"), std::string("file:///t/a.bak\r\n"
                                                                             "file:///t/odd%FF%E5%20x.bak\r\n"
                                                                             "file:///home/u/rel/c%20d.obj\r\n"
                                                                             "file:///t/%25%23%3F.~x\r\n"));

    list.SetSelectedRange(1, 2, true);
    list.SetSelectedRange(3, 4, true);
    QCOMPARE(quillfen::PathLines(list, RowChoice::Selected), oddWord + "\n/t/%#?.~x");
    QCOMPARE(quillfen::ExportBytes(list, RowChoice::Selected, quillfen::OutputForm::kNul),
             kOdd + std::string(1, '\0') + "/t/%#?.~x" + std::string(1, '\0'));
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

  // Every form of a copy and an export reads back to the listed bytes,
  // whatever the names hold.
  void everyFormReadsBackToTheListedBytes() {
    ResultList list;
    std::vector<quillfen::testing::ListedFile> files;
    std::vector<std::pair<std::string, std::uint64_t>> listed;
    for (std::size_t i = 0; i < kHardNames.size(); ++i) {
      files.push_back({.path = kHardNames[i], .bytes = 10 + i});
      listed.push_back({kHardNames[i], 10 + i});
    }
    quillfen::testing::Fill(list, files);
    for (const auto form : {quillfen::OutputForm::kLines, quillfen::OutputForm::kNul, quillfen::OutputForm::kJson}) {
      const std::string text = quillfen::ExportBytes(list, RowChoice::All, form);
      auto rows = ReadBack(text, form);
      if (form == quillfen::OutputForm::kNul) {
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i].second = listed[i].second;  // paths alone
      } else {
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), std::ptrdiff_t(kHardNames.size()));  // a line a row
      }
      QCOMPARE(rows, listed);
    }
    // The copy: a line a path, the names that cannot stand as $'…' words.
    const std::string copied = quillfen::PathLines(list, RowChoice::All);
    QCOMPARE(std::count(copied.begin(), copied.end(), '\n'), std::ptrdiff_t(kHardNames.size() - 1));
    QCOMPARE(ReadCopy(copied), kHardNames);
    QVERIFY(copied.find("\xE2\x80\xAE") == std::string::npos);  // the override never reaches the text raw
  }

  void ctrlCCopiesTheSelectedPaths() {
    auto form = NewForm();
    Fill(*form, {1, 2});
    // The copy's own actions, which tell where its bytes were made.
    delete &Actions(*form);
    std::thread::id builtOn;
    std::vector<const char*> builtBytes;
    new quillfen::ListActions(*form->ListView1, form->Jobs(), {}, [&](const std::vector<quillfen::MimeBytes>& formats) {
      builtOn = std::this_thread::get_id();
      for (const auto& f : formats) builtBytes.push_back(f.bytes.constData());
    });
    form->ListView1->setFocus();
    QTest::keyClick(form->ListView1, Qt::Key_C, Qt::ControlModifier);
    // The text is built on a thread of its own; the clipboard gets it once it is done.
    QTRY_VERIFY(!Actions(*form).Building());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    // Every byte was made on the build's thread, and the clipboard holds
    // those very bytes: the window's thread parsed and copied nothing.
    QVERIFY(builtOn != std::thread::id() && builtOn != std::this_thread::get_id());
    const auto* ready = qobject_cast<const quillfen::ReadyMimeData*>(data);
    QVERIFY(ready != nullptr);
    QCOMPARE(ready->formats(), (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/uri-list")}));
    QCOMPARE(builtBytes.size(), std::size_t{2});
    QCOMPARE(ready->data(QStringLiteral("text/plain")).constData(), builtBytes[0]);
    QCOMPARE(ready->data(QStringLiteral("text/uri-list")).constData(), builtBytes[1]);
    QCOMPARE(quillfen::DraggedLocalPath(*ready), kOdd);  // the uri-list still reads as URLs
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
    // Empty list: the sorts, idle days and one file system; nothing to empty from the trash.
    QCOMPARE(RightClick(*form, belowRows), MenuState({false, false, false, true, true, true, false, true, true}));

    Fill(*form, {});
    QCOMPARE(RightClick(*form, belowRows), MenuState({false, false, true, true, true, true, false, true, true}));
    form->ListView1->selectionModel()->select(form->ListView1->model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(RightClick(*form, belowRows), MenuState({false, true, true, true, true, true, false, true, true}));
    QCOMPARE(RightClick(*form, RowPoint(*form, 0)), MenuState({true, true, true, true, true, true, false, true, true}));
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
    QVERIFY(dialogs_[0].kind == quillfen::FileDialogQuestion::Kind::kListToSave);
    QCOMPARE(dialogs_[0].title, QString::fromUtf8("匯出清單"));
    // It opens in the folder searched, a name offered.
    QCOMPARE(dialogs_[0].start, QString::fromUtf8("/t/quillfen-清單.txt"));
    QVERIFY(!Actions(*form).Building());
    QVERIFY(!std::filesystem::exists(file));
    dialogAnswer_ = QString::fromStdString(file);
    QVERIFY(RightClick(*form, RowPoint(*form, 1), QString::fromUtf8("匯出選取的項目(&E)…")));
    QCOMPARE(dialogs_.size(), std::size_t{2});
    QTRY_VERIFY(!Actions(*form).Building());
    QCOMPARE(ReadAll(file), "5000\t" + quillfen::ShownName(kOdd) + "\n");
    // The status line says it was saved, and where.
    QVERIFY2(form->lblStatus->toolTip().startsWith(QString::fromUtf8("已匯出 1 列至「") + QString::fromStdString(file) +
                                                   QString::fromUtf8("」")),
             qPrintable(form->lblStatus->toolTip()));

    form->ListView1->clearSelection();
    QVERIFY(Actions(*form).ExportTo(QString::fromStdString(file)));  // replaces the file
    QTRY_VERIFY(!Actions(*form).Building());
    const std::string all = "100\t/t/a.bak\n5000\t/t/odd\\xff\\xe5 x.bak\n1\t/t/sub/c.obj\n";
    QCOMPARE(ReadAll(file), all);
    QVERIFY(errors_.empty());

    // The file's type names the form: the command line's own, by the same code.
    const std::string nul = out.Path("list.NUL"), json = out.Path("list.jsonl");
    QVERIFY(Actions(*form).ExportTo(QString::fromStdString(nul)));
    QTRY_VERIFY(!Actions(*form).Building());
    QCOMPARE(ReadAll(nul),
             std::string("/t/a.bak\0", 9) + kOdd + std::string(1, '\0') + std::string("/t/sub/c.obj\0", 13));
    QVERIFY(Actions(*form).ExportTo(QString::fromStdString(json)));
    QTRY_VERIFY(!Actions(*form).Building());
    QCOMPARE(ReadAll(json), std::string("{\"path\":\"/t/a.bak\",\"bytes\":100,\"disk\":0}\n"
                                        "{\"path\":\"/t/odd\\udcff\\udce5 x.bak\",\"bytes\":5000,\"disk\":0}\n"
                                        "{\"path\":\"/t/sub/c.obj\",\"bytes\":1,\"disk\":0}\n"));
    QVERIFY(errors_.empty());

    // A file where its folder should be: nothing written, the user told why.
    const QString blocked = QString::fromStdString(out.Path("list.txt/inner.txt"));
    QVERIFY(Actions(*form).ExportTo(blocked));
    QTRY_VERIFY(!Actions(*form).Building());
    QCOMPARE(errors_.size(), std::size_t{1});
    QVERIFY(errors_[0].startsWith(QString::fromUtf8("無法匯出清單到「") + blocked + QString::fromUtf8("」：")));
    QCOMPARE(ReadAll(file), all);
  }

  // The export's dialog as it runs: Qt's own, saving, at the folder and
  // name offered; each file type adds its suffix to a name typed without
  // one, picking a type changes the offered name's, and all files add none.
  void theSaveDialogNamesTheFormByTheFileType() {
    TempTree out;
    const QString folder = QString::fromStdString(out.root());
    const auto dialog = quillfen::ListSaveDialog(nullptr, QString::fromUtf8("匯出清單"),
                                                 folder + QString::fromUtf8("quillfen-清單.txt"));
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("匯出清單"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(folder).canonicalPath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    QCOMPARE(name->text(), QString::fromUtf8("quillfen-清單.txt"));
    const QStringList filters = dialog->nameFilters();
    QCOMPARE(filters,
             (QStringList{QString::fromUtf8("清單：大小與路徑 (*.txt)"), QString::fromUtf8("以 NUL 結尾的路徑 (*.nul)"),
                          QString::fromUtf8("JSON 行 (*.jsonl)"), QString::fromUtf8("所有檔案 (*)")}));
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types != nullptr);
    // The user picks each type in its box, down and back up.
    const struct {
      Qt::Key key;
      int filter;
      const char* offered;  // the name in the field after picking the type
      const char* typedAs;  // "list" typed: the file chosen
    } cases[] = {
        {Qt::Key_Down, 1, "quillfen-清單.nul", "list.nul"}, {Qt::Key_Down, 2, "quillfen-清單.jsonl", "list.jsonl"},
        {Qt::Key_Down, 3, "quillfen-清單.jsonl", "list"},   {Qt::Key_Up, 2, "quillfen-清單.jsonl", "list.jsonl"},
        {Qt::Key_Up, 1, "quillfen-清單.nul", "list.nul"},   {Qt::Key_Up, 0, "quillfen-清單.txt", "list.txt"},
    };
    for (const auto& c : cases) {
      QTest::keyClick(types, c.key);
      QCOMPARE(dialog->selectedNameFilter(), filters[c.filter]);
      QCOMPARE(name->text(), QString::fromUtf8(c.offered));
      const QString typed = QString::fromStdString(out.Path("list"));
      dialog->selectFile(typed);
      QCOMPARE(dialog->selectedFiles(), QStringList{QString::fromStdString(out.Path(c.typedAs))});
      dialog->selectFile(QString::fromUtf8(c.offered));
    }
    // What each type's file is written as.
    QVERIFY(quillfen::ExportFormFor("a.txt") == quillfen::OutputForm::kLines);
    QVERIFY(quillfen::ExportFormFor("a") == quillfen::OutputForm::kLines);
    QVERIFY(quillfen::ExportFormFor("a.Nul") == quillfen::OutputForm::kNul);
    QVERIFY(quillfen::ExportFormFor("a.JSONL") == quillfen::OutputForm::kJson);
    QVERIFY(quillfen::ExportFormFor("a.json") == quillfen::OutputForm::kJson);
    QVERIFY(quillfen::ExportFormFor("nul") == quillfen::OutputForm::kLines);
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

  // The File Name column takes what the window gains, until the Modified
  // column fits beside it; then the two share the rows' width.
  void nameColumnFollowsTheWindowWidth() {
    auto form = NewForm();
    QHeaderView* header = form->ListView1->header();
    QCOMPARE(header->sectionSize(0), 580);
    const int dateWidth = form->ListView1->fontMetrics().horizontalAdvance(QStringLiteral("2000/12/28 23:59"));
    const int scrollBar = form->ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form->ListView1);
    for (const int width : {1000, 734, 750, 900}) {
      form->resize(width, form->height());
      QTRY_COMPARE(form->width(), width);
      QCOMPARE(header->sectionSize(1), 85);
      const int rows = form->ListView1->width() - 2 * form->ListView1->frameWidth() - scrollBar;
      if (header->isSectionHidden(2)) {
        QCOMPARE(header->sectionSize(0), 580 + width - 734);
        QVERIFY(rows - 580 - 85 < dateWidth);
      } else {
        QVERIFY(header->sectionSize(2) > dateWidth);
        QVERIFY(header->sectionSize(0) >= 580);
        QCOMPARE(header->sectionSize(0) + 85 + header->sectionSize(2), rows);
      }
    }
    // Hidden at the default width, shown once the window is wide enough.
    form->resize(734, form->height());
    QTRY_VERIFY(header->isSectionHidden(2));
    form->resize(1000, form->height());
    QTRY_VERIFY(!header->isSectionHidden(2));
  }
};

int main(int argc, char** argv) {
  quillfen::Application app(argc, argv);
  ListActionsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "list_actions_test.moc"
