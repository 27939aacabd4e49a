#include "ui/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "ui/app_texts.h"
#include "ui/message_box.h"
#include "ui/path_text.h"

namespace quillfen {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf8(kApplicationTitle));
  setDesktopFileName("quillfen");
  // Every text a user meets is Traditional Chinese, Qt's own too (dialog
  // buttons, the folder browser, the edit fields' menus), whatever the
  // system's language; without the translations Qt's texts stay English.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan));
  auto* translator = new QTranslator(this);
  if (translator->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(translator);
  }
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
