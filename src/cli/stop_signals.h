#pragma once

#include <signal.h>

#include <atomic>

namespace quillfen {

// A request to stop a run early: the flag the search and the removal pass
// take, as the window's 停止 sets it, and the signal that set it.
struct StopRequest {
  std::atomic<bool> stop{false};  // set once, by a signal's handler or a test; read by every thread of the run
  std::atomic<int> signal{0};     // stored before `stop`; 0 when no signal set it
};

// The exit status of a run stopped by `request`: 128 + the signal's number
// as a shell reports it (130 for Ctrl+C), 130 when no signal is known.
int StoppedStatus(const StopRequest& request);

// While it lives, SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl+C and
// Ctrl+Break, as SIGINT) set its request instead of ending the program: a
// search ends within a tick and a removal pass after its current file. Each
// handler then steps back, so a second Ctrl+C ends the program at once.
// Only one may live at a time; it puts the handlers it found back when it
// goes.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  const StopRequest& request() const { return request_; }

 private:
  StopRequest request_;
#ifndef _WIN32
  struct sigaction previous_[3];
#endif
};

}  // namespace quillfen
