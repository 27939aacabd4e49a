#pragma once

#include <QObject>
#include <QSocketNotifier>

#include "platform/wake_signal.h"

namespace quillfen {

// Turns SIGTERM, SIGINT and SIGHUP (a logout or shutdown, Ctrl+C or a hang-up
// in the terminal that started the program) into `requested` on the thread
// that made it, through its event loop: the program then ends as a closed
// window does, a running pass stopping after the current file and the
// settings being saved, rather than being killed midway. One at a time; the
// default actions come back when it is destroyed.
class TerminationRequest : public QObject {
  Q_OBJECT

 public:
  explicit TerminationRequest(QObject* parent = nullptr);
  ~TerminationRequest() override;
  TerminationRequest(const TerminationRequest&) = delete;
  TerminationRequest& operator=(const TerminationRequest&) = delete;

 signals:
  void requested();

 private:
  WakeSignal wake_;
  QSocketNotifier notifier_;
};

}  // namespace quillfen
