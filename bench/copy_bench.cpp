// Ctrl+C and the export of many selected rows in the real window, offscreen:
// a list of ROWS rows (default 10^6) made without a walk, paths as long as
// a build tree's, all of them selected. For each action it prints the longest
// pause of the event loop (a 1 ms probe timer) from the key or call until the
// text is on the clipboard or in the file (the handover on the window's thread
// included), and that time.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/result_row.h"
#include "core/search_run.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/list_actions.h"
#include "ui/report_view.h"

namespace {

// A search that walks nothing and lists `count` files, already in path order.
quillfen::SearchFunction MadeRows(long count) {
  return [count](const quillfen::SearchRequest&, const quillfen::LiveSearchOptions& options, const std::atomic<bool>&,
                 const std::atomic<bool>&, const std::function<void(const quillfen::SearchProgress&)>&) {
    quillfen::SearchOutcome outcome;
    outcome.rows.rows.reserve(static_cast<std::size_t>(count));
    char path[128];
    for (long i = 0; i < count; ++i) {
      const int length = std::snprintf(path, sizeof path,
                                       "/home/user/src/project/module_%03ld/obj/release/unit_%07ld.obj", i / 10000, i);
      outcome.rows.rows.push_back(quillfen::StoreRow(outcome.rows.paths,
                                                     {.facts = {.bytes = static_cast<std::uint64_t>(i % 65536)}},
                                                     std::string_view(path, static_cast<std::size_t>(length))));
    }
    outcome.sortedBy = options.sortColumn;
    return outcome;
  };
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  if (rows <= 0) {
    std::fprintf(stderr, "usage: %s [ROWS]\n", argv[0]);
    return 2;
  }
  quillfen::Application app(argc, argv);
  QTemporaryDir work;  // the benchmark's Setting.ini and exported file
  quillfen::TForm1 form((work.path() + "/Setting.ini").toStdString());
  form.show();
  form.Jobs().StartSearch({.startFolder = "/home/user/src/", .custom = true, .customText = "*"}, MadeRows(rows));
  while (form.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  form.btnSelectAll->click();
  std::printf("%zu rows, %zu selected\n", form.Results().size(), form.Results().SelectedCount());
  auto* actions = form.ListView1->findChild<quillfen::ListActions*>(QString(), Qt::FindDirectChildrenOnly);

  // The probe: the longest gap between two of its ticks while an action is measured.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.elapsed());
    sinceTick.restart();
  });
  probe.start();

  const auto measure = [&](const char* name, const std::function<void()>& act) {
    for (int settle = 0; settle < 20; ++settle) QCoreApplication::processEvents();
    QElapsedTimer clock;
    sinceTick.restart();
    longestGap = 0;
    clock.start();
    act();
    longestGap = std::max(longestGap, sinceTick.elapsed());  // the action's own handler
    while (actions->Building()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    // To the end of the handover: the last gap is the one the build's end made.
    longestGap = std::max(longestGap, sinceTick.elapsed());
    std::printf("%-28s longest pause %5lld ms, done in %6lld ms\n", name, static_cast<long long>(longestGap),
                static_cast<long long>(clock.elapsed()));
  };
  for (int round = 1; round <= 2; ++round) {
    measure(round == 1 ? "Ctrl+C (first)" : "Ctrl+C (again)", [&] {
      form.ListView1->setFocus();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
      QCoreApplication::sendEvent(form.ListView1, &press);
    });
  }
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  std::printf("clipboard: %lld characters of text, %lld bytes of uri-list\n",
              static_cast<long long>(copied == nullptr ? 0 : copied->text().size()),
              static_cast<long long>(copied == nullptr ? 0 : copied->data(QStringLiteral("text/uri-list")).size()));
  const QString exported = work.path() + "/list.txt";
  measure("export (all selected)", [&] { actions->ExportTo(exported); });
  std::printf("exported: %lld bytes\n", static_cast<long long>(QFileInfo(exported).size()));
  return 0;
}
