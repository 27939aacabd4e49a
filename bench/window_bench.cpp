// End to end in the real window: one search of the default masks from the
// click to the sorted, displayed list. Prints the time, the longest pause of
// the event loop seen by a 10 ms probe timer, the row count and peak memory.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "ui/application.h"
#include "ui/form1.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROOT\n", argv[0]);
    return 2;
  }
  quillfen::Application app(argc, argv);
  QTemporaryDir settings;  // keep the benchmark's choices away from the real Setting.ini
  quillfen::TForm1 form((settings.path() + "/Setting.ini").toStdString());
  form.show();
  QCoreApplication::processEvents();
  form.edtDir->setText(QString::fromLocal8Bit(argv[1]));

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

  QElapsedTimer clock;
  QTimer::singleShot(0, [&] {
    clock.start();
    sinceProbe.restart();
    searching = true;
    form.btnSearch->click();
    form.ListView1->viewport()->repaint();  // the sorted list on screen
    const qint64 elapsed = clock.elapsed();
    QCoreApplication::processEvents();  // a probe due during the last step still counts
    searching = false;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %zu\nclick_to_list_ms %lld\nlongest_loop_pause_ms %lld\npeak_rss_mib %.1f\n",
                form.Results().size(), static_cast<long long>(elapsed), static_cast<long long>(longestGap),
                usage.ru_maxrss / 1024.0);
    app.quit();
  });
  app.exec();
  return 0;
}
