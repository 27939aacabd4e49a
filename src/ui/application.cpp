#include "ui/application.h"

#include <cstdio>
#include <exception>

#include "core/failure_reason.h"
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
  // In the words every failed job gets: memory and system errors in
  // Chinese, our own errors as they say themselves (they may name a path).
  const QString text = PathText(FailureReason(std::current_exception()));
  if (!qApp) {  // no application object to show a box with
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return;
  }
  ShowMessage(nullptr, MessageKind::Error, text);
}

}  // namespace quillfen
