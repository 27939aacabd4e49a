// Build-time tool: writes the program's icon as PNG files for installing,
// one quillfen-SIZE.png per size given.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/app_icon.h"

// Handles the sizes in argument order, so a bad size (exit 2) or failed write (exit 1) ends the
// run with earlier icons already on disk.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER SIZE...\n", argv[0]);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    // Trailing text leaves `end` short of the terminator, so "64px" is refused; an empty argument
    // parses as 0 and fails the range.
    if (*end != '\0' || size < 1 || size > 1024) {
      std::fprintf(stderr, "%s: not an icon size: %s\n", argv[0], argv[i]);
      return 2;
    }
    const QString file = QString("%1/quillfen-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!quillfen::DrawAppIcon(static_cast<int>(size)).save(file)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
