// The list's own actions in the real window, on a list as long as a search
// of ROOT with MASKS (default "*.*") makes it: the search's handover, then
// each action a user takes on the list. For each it prints the longest pause
// of the event loop (a 1 ms probe timer) and the time from the action to the
// list shown again. Actions that start a job (a header sort) are done when
// the window is idle again; the others when their handler returns.
//
// With --remove N it then makes N files in ROOT/.qf-bench-removal (before the
// search, so that they are listed), selects their rows as a Shift+click
// would, moves them to the trash (of a home made beside ROOT, on its file
// system), undoes that, and deletes them for good: a removal's and an undo's
// end on a list of ROOT's length. The folder and the home are removed at exit.
//
// With --idle DAYS the window's idle filter is set to DAYS (as Setting.ini
// holds it) before the search, so that the handover includes the filter's
// work, and the rows it held back are printed with the row count.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_return.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/message_box.h"
#include "ui/report_view.h"
#include "window_search.h"

namespace {

struct Action {
  const char* name;
  std::function<void()> act;
  std::function<void()> prepare = {};  // before the measuring starts
};

// The files a removal takes: `count` of them in folders of 1000.
void MakeRemovalFiles(const std::string& folder, long count) {
  for (long i = 0; i < count; ++i) {
    const std::string sub = folder + "/" + std::to_string(i / 1000);
    if (i % 1000 == 0) std::filesystem::create_directories(sub);
    std::ofstream(sub + "/" + std::to_string(i) + ".obj");
  }
}

void SendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(to, &release);
}

void CtrlClickRow(quillfen::ReportView* view, int row) {
  QWidget* viewport = view->viewport();
  const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
  const QPointF global = viewport->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(viewport, &release);
}

// Selects rows [first, last) alone, as a click on the first and a Shift+click on the last row do.
void SelectRows(quillfen::ReportView* view, std::size_t first, std::size_t last) {
  const int rows = view->model()->rowCount();
  if (rows == 0 || first >= last) return;
  const QItemSelection range(view->model()->index(static_cast<int>(first), 0),
                             view->model()->index(std::min(static_cast<int>(last), rows) - 1, 1));
  view->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

int main(int argc, char** argv) {
  long removeCount = 0;
  long idleDays = 0;
  while (argc >= 4 && (std::strcmp(argv[argc - 2], "--remove") == 0 || std::strcmp(argv[argc - 2], "--idle") == 0)) {
    (std::strcmp(argv[argc - 2], "--remove") == 0 ? removeCount : idleDays) = std::atol(argv[argc - 1]);
    argc -= 2;
  }
  if ((argc != 2 && argc != 3) || removeCount < 0 || idleDays < 0) {
    std::fprintf(stderr, "usage: %s ROOT [MASKS] [--remove N] [--idle DAYS]\n", argv[0]);
    return 2;
  }
  const std::string root = std::filesystem::absolute(argv[1]).lexically_normal().native();
  const std::string removalFolder = root + "/.qf-bench-removal";
  // The trash of a home beside ROOT: on its file system, as a user's would be.
  std::filesystem::path home;
  if (removeCount > 0) {
    home = std::filesystem::path(root).parent_path() / "qf-bench-home";
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(removalFolder);
    std::filesystem::create_directories(home / "data");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    MakeRemovalFiles(removalFolder, removeCount);
    quillfen::SetQuestionPresenter([](QWidget*, const QString&) { return true; });  // yes, delete for good
  }
  quillfen::ReturnLargeBlocksAtOnce();  // as the program does
  quillfen::Application app(argc, argv);
  QTemporaryDir settings;  // keep the benchmark's choices away from the real Setting.ini
  const std::string ini = (settings.path() + "/Setting.ini").toStdString();
  if (idleDays > 0) std::ofstream(ini) << "[Quillfen]\nIdleDays=" << idleDays << "\n";
  quillfen::TForm1 form(ini);
  form.show();
  QCoreApplication::processEvents();
  quillfen::SetCustomSearch(form, QFile::decodeName(argv[1]),
                            argc == 3 ? QFile::decodeName(argv[2]) : QStringLiteral("*.*"));
  form.cbxSubdir->setChecked(true);

  quillfen::ReportView* view = form.ListView1;
  QHeaderView* header = view->horizontalHeader();
  // The removal folder's rows, found before the Shift+click that selects them.
  std::size_t firstRemoved = 0;
  std::size_t lastRemoved = 0;
  const auto findRemovalRows = [&] {
    const std::string prefix = removalFolder + "/";
    const quillfen::ResultList& list = form.Results();
    std::size_t found = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list.Path(i).starts_with(prefix)) continue;
      if (found++ == 0) firstRemoved = i;
      lastRemoved = i;
    }
    if (found != static_cast<std::size_t>(removeCount) || lastRemoved - firstRemoved + 1 != found) {
      std::fprintf(stderr, "the removal folder's %zu rows are not the %ld made, in one run\n", found, removeCount);
      std::exit(1);
    }
  };
  std::vector<Action> actions{
      {"search handover (click to list)", [&] { form.btnSearch->click(); }},
      {"Ctrl+End", [&] { SendKey(view, Qt::Key_End, Qt::ControlModifier); }},
      {"Ctrl+Home", [&] { SendKey(view, Qt::Key_Home, Qt::ControlModifier); }},
      {"select all (button)", [&] { form.btnSelectAll->click(); }},
      {"select none (button)", [&] { form.btnSelectNone->click(); }},
      {"Ctrl+A", [&] { SendKey(view, Qt::Key_A, Qt::ControlModifier); }},
      {"Ctrl+click a row", [&] { CtrlClickRow(view, 3); }},
      {"Home, then Shift+End", [&] {
         SendKey(view, Qt::Key_Home);
         SendKey(view, Qt::Key_End, Qt::ShiftModifier);
       }},
      {"header: size", [&] { header->sectionClicked(1); }},
      {"header: size again", [&] { header->sectionClicked(1); }},
      {"header: path", [&] { header->sectionClicked(0); }},
      {"header: path again", [&] { header->sectionClicked(0); }},
      {"header: modified", [&] { header->sectionClicked(2); }},
      {"header: modified again", [&] { header->sectionClicked(2); }},
      {"header: path, after modified", [&] { header->sectionClicked(0); }},
      // Rows next to each other by path lie scattered once sorted by size:
      // the selection then runs in as many pieces as it has rows.
      {"Shift+click: the first 10^5 rows", [&] { SelectRows(view, 0, 100'000); }},
      {"header: size, those selected", [&] { header->sectionClicked(1); }},
      {"select none (button), again", [&] { form.btnSelectNone->click(); }},
  };
  if (removeCount > 0) {
    const auto selectRemovalRows = [&] { SelectRows(view, firstRemoved, lastRemoved + 1); };
    // By path, where the folder's rows lie next to each other.
    actions.push_back({"header: path, nothing selected", [&] { header->sectionClicked(0); }});
    actions.push_back({"Shift+click: the removal's rows", selectRemovalRows, findRemovalRows});
    actions.push_back({"trash them (click to list)", [&] { form.btnDelete->click(); },
                       [&] { form.cbxRecycle->setChecked(true); }});
    actions.push_back({"undo (click to list)", [&] { form.btnUndo->click(); }});
    actions.push_back({"delete them for good (click to list)", [&] { form.btnDelete->click(); },
                       [&, selectRemovalRows] {
                         form.cbxRecycle->setChecked(false);
                         findRemovalRows();
                         selectRemovalRows();  // the undo left them selected; make sure of it
                       }});
  }

  // The probe: the longest gap between two of its ticks while an action is measured.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  bool measuring = false;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (measuring) longestGap = std::max(longestGap, sinceTick.elapsed());
    sinceTick.restart();
  });
  probe.start();

  std::printf("rows and actions on the list (longest loop pause, time to done)\n");
  std::size_t next = 0;
  QElapsedTimer clock;
  qint64 doneAt = -1;
  QTimer step;  // polls for the running action's end, then lets the loop settle
  step.setInterval(1);
  std::function<void()> startNext = [&] {
    if (next == actions.size()) {
      app.quit();
      return;
    }
    view->setFocus();
    if (actions[next].prepare) actions[next].prepare();
    longestGap = 0;
    doneAt = -1;
    measuring = true;
    sinceTick.restart();
    clock.start();
    actions[next].act();
    step.start();
  };
  QObject::connect(&step, &QTimer::timeout, [&] {
    if (doneAt < 0) {
      if (form.Busy()) return;
      view->viewport()->repaint();  // the list on screen as the action left it
      doneAt = clock.elapsed();
      return;
    }
    if (clock.elapsed() < doneAt + 100) return;  // a probe due during the last step still counts
    step.stop();
    measuring = false;
    std::printf("  %-34s pause %4lld ms   done %5lld ms\n", actions[next].name, static_cast<long long>(longestGap),
                static_cast<long long>(doneAt));
    if (next == 0) {
      std::printf("  rows %zu, held back by the idle filter %zu\n", form.Results().size(),
                  static_cast<std::size_t>(form.Jobs().lastSearch().heldBackActive));
    }
    std::fflush(stdout);
    ++next;
    QTimer::singleShot(50, startNext);
  });
  QTimer::singleShot(0, startNext);
  app.exec();
  if (removeCount > 0) {
    std::filesystem::remove_all(removalFolder);
    std::filesystem::remove_all(home);
  }
  return 0;
}
