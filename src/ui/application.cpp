#include "ui/application.h"

#include <cstdio>
#include <exception>

#include "ui/app_title.h"
#include "ui/message_box.h"
#include "ui/path_text.h"
#include "ui/qt_translations.h"

namespace quillfen {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // The name is the window class desktops match with the desktop entry. No
  // display name: Qt would append it to the window's own caption.
  setApplicationName(QStringLiteral("quillfen"));
  setDesktopFileName("quillfen");
  InstallQtTranslations(*this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}

void ShowCurrentException() {
  QString text;
  try {
    throw;
  } catch (const std::exception& error) {
    text = PathText(error.what());  // may name a path
  } catch (...) {
  }
  if (!qApp) {  // no application object to show a box with
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return;
  }
  ShowMessage(nullptr, MessageKind::Error, text);
}

}  // namespace quillfen
