/*
 * Starts the application: process-wide settings first, then the Qt application, then the one form,
 * shown until the event loop ends.
 */
#include "platform/memory_return.h"
#include "platform/open_file_limit.h"
#include "settings/user_choices.h"
#include "ui/app_icon.h"
#include "ui/application.h"
#include "ui/form1.h"

int main(int argc, char** argv) {
  quillfen::RaiseOpenFileLimit();
  quillfen::ReturnLargeBlocksAtOnce();
  try {
    quillfen::Application app(argc, argv);
    app.setWindowIcon(quillfen::AppIcon());
    // Declared after `app`, so it is destroyed before it; a widget must not outlive the
    // application object.
    std::unique_ptr<quillfen::TForm1> form;
    try {
      form = std::make_unique<quillfen::TForm1>(quillfen::SettingsFileLocation());
    } catch (...) {
      quillfen::ShowCurrentException();
      return 0;
    }
    form->show();
    app.exec();
    form->hide();
    try {
      form->FormDestroy();
    } catch (...) {
      quillfen::ShowCurrentException();
    }
  } catch (...) {
    quillfen::ShowCurrentException();
  }
  return 0;
}
