// A removal pass in the real window: COUNT files made in a fresh folder,
// searched, all selected and removed (into a trash under a private home with
// "trash", else outright); with "undo", moved to that trash first and then
// put back by the undo, which is what is measured. Prints the time from the
// click to the list's change and the longest pause of the event loop seen
// by a 10 ms probe timer.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/application.h"
#include "ui/form1.h"
#include "ui/message_box.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s COUNT [trash|undo]\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const bool undo = argc == 3 && std::strcmp(argv[2], "undo") == 0;
  const bool trash = undo || (argc == 3 && std::strcmp(argv[2], "trash") == 0);
  QTemporaryDir home;
  ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  ::setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
  const std::string root = home.path().toStdString() + "/tree/";
  std::filesystem::create_directories(root);
  for (int i = 0; i < count; ++i) std::ofstream(root + std::to_string(i % 50) + "-" + std::to_string(i) + ".bak");

  quillfen::Application app(argc, argv);
  quillfen::TForm1 form(home.path().toStdString() + "/Setting.ini");
  form.show();
  form.cbxRecycle->setChecked(trash);
  quillfen::SetQuestionPresenter([](QWidget*, const QString&) { return true; });  // yes, delete for good
  form.edtDir->setText(QString::fromStdString(root));
  form.btnSearch->click();
  while (form.Busy()) QCoreApplication::processEvents();
  form.btnSelectAll->click();
  if (undo) {
    form.btnDelete->click();
    while (form.Busy()) QCoreApplication::processEvents();
    if (!form.btnUndo->isVisible()) {
      std::fprintf(stderr, "the trash pass left nothing to undo\n");
      return 1;
    }
  }

  QElapsedTimer sinceProbe;
  qint64 longestGap = 0;
  bool removing = false;
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (removing) longestGap = std::max(longestGap, sinceProbe.elapsed());
    sinceProbe.restart();
  });
  probe.start();
  QElapsedTimer clock;
  QObject::connect(&form.Jobs(), &quillfen::JobController::jobFinished, [&] {
    const qint64 elapsed = clock.elapsed();
    QTimer::singleShot(20, [&, elapsed] {
      removing = false;
      std::printf("files %d\nlisted %zu\nclick_to_list_ms %lld\nlongest_loop_pause_ms %lld\n", count,
                  form.Results().size(), static_cast<long long>(elapsed), static_cast<long long>(longestGap));
      app.quit();
    });
  });
  QTimer::singleShot(0, [&] {
    clock.start();
    sinceProbe.restart();
    removing = true;
    (undo ? form.btnUndo : form.btnDelete)->click();
  });
  app.exec();
  return 0;
}
