// End to end in the real window: one search from the click to the sorted,
// displayed list. Prints the row count, the time, the longest pause of the
// event loop seen by a 10 ms probe timer, peak memory, and what the list
// holds. With CUSTOM given, only the custom box is ticked, with that text.
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ui/report_view.h"

#include "platform/memory_return.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "window_search.h"

namespace {

// One "Vm...:" line of /proc/self/status, in MiB (0 when missing).
double StatusMib(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stod(line.substr(std::strlen(field))) / 1024.0;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s ROOT [CUSTOM]\n", argv[0]);
    return 2;
  }
  quillfen::ReturnLargeBlocksAtOnce();  // as the program does
  quillfen::Application app(argc, argv);
  QTemporaryDir settings;  // keep the benchmark's choices away from the real Setting.ini
  quillfen::TForm1 form((settings.path() + "/Setting.ini").toStdString());
  form.show();
  QCoreApplication::processEvents();
  if (argc == 3) {
    quillfen::SetCustomSearch(form, QFile::decodeName(argv[1]), QFile::decodeName(argv[2]));
  } else {
    form.edtDir->setText(QFile::decodeName(argv[1]));
  }

  QElapsedTimer sinceProbe;
  qint64 longestGap = 0;
  bool searching = false;
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (searching) longestGap = std::max(longestGap, sinceProbe.elapsed());
    sinceProbe.restart();
  });
  probe.start();

  // What the window holds before the search (code, Qt, fonts): the search's
  // own peak is what the high-water mark rises above it.
  const double rssBefore = StatusMib("VmRSS:");
  QElapsedTimer clock;
  QObject::connect(&form.Jobs(), &quillfen::JobController::jobFinished, [&] {
    form.ListView1->viewport()->repaint();  // the sorted list on screen
    const qint64 elapsed = clock.elapsed();
    QTimer::singleShot(20, [&, elapsed] {  // a probe due during the last step still counts
      searching = false;
      const quillfen::ResultList& list = form.Results();
      std::size_t pathBytes = 0;
      for (std::size_t i = 0; i < list.size(); ++i) pathBytes += list.Path(i).size();
      std::printf(
          "rows %zu\nclick_to_list_ms %lld\nlongest_loop_pause_ms %lld\npeak_rss_mib %.1f\n"
          "rss_before_search_mib %.1f\nrss_after_mib %.1f\nlist_held_mib %.1f\nlist_path_mib %.1f\n",
          list.size(), static_cast<long long>(elapsed), static_cast<long long>(longestGap), StatusMib("VmHWM:"),
          rssBefore, StatusMib("VmRSS:"), list.HeldBytes() / 1048576.0, pathBytes / 1048576.0);
      app.quit();
    });
  });
  QTimer::singleShot(0, [&] {
    clock.start();
    sinceProbe.restart();
    searching = true;
    form.btnSearch->click();
  });
  app.exec();
  return 0;
}
