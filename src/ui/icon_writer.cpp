// Build-time tool: writes the program's icon as PNG files for installing.
#include <QGuiApplication>
#include <cstdio>

#include "ui/app_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  for (int size : {16, 32, 48}) {
    const QString file = QString("%1/quillfen-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!quillfen::DrawAppIcon(size).save(file)) return 1;
  }
  return 0;
}
