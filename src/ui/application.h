#pragma once

#include <QApplication>

namespace quillfen {

// The application object: an exception escaping an event handler is shown in
// an error box and the event loop goes on, as it never may unwind through Qt.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the error box for an exception in flight, worded as FailureReason
// words a failed job (memory and system errors in Chinese). Call only from
// a catch block.
void ShowCurrentException();

}  // namespace quillfen
