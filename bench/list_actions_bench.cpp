// The list's own actions in the real window, on a list as long as a search
// of ROOT with MASKS (default "*.*") makes it: the search's handover, then
// each action a user takes on the list. For each it prints the longest pause
// of the event loop (a 1 ms probe timer) and the time from the action to the
// list shown again. Actions that start a job (a header sort) are done when
// the window is idle again; the others when their handler returns.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/memory_return.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/report_view.h"
#include "window_search.h"

namespace {

struct Action {
  const char* name;
  std::function<void()> act;
};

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s ROOT [MASKS]\n", argv[0]);
    return 2;
  }
  quillfen::ReturnLargeBlocksAtOnce();  // as the program does
  quillfen::Application app(argc, argv);
  QTemporaryDir settings;  // keep the benchmark's choices away from the real Setting.ini
  quillfen::TForm1 form((settings.path() + "/Setting.ini").toStdString());
  form.show();
  QCoreApplication::processEvents();
  quillfen::SetCustomSearch(form, QFile::decodeName(argv[1]),
                            argc == 3 ? QFile::decodeName(argv[2]) : QStringLiteral("*.*"));
  form.cbxSubdir->setChecked(true);

  quillfen::ReportView* view = form.ListView1;
  QHeaderView* header = view->horizontalHeader();
  const std::vector<Action> actions{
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
      {"select none (button), again", [&] { form.btnSelectNone->click(); }},
  };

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
    if (next == 0) std::printf("  rows %zu\n", form.Results().size());
    std::fflush(stdout);
    ++next;
    QTimer::singleShot(50, startNext);
  });
  QTimer::singleShot(0, startNext);
  app.exec();
  return 0;
}
