#pragma once

#include <chrono>
#include <string>

#include "actions/pass_summary.h"
#include "core/removal_pass.h"
#include "core/search_run.h"

namespace quillfen {

// The run's progress on one line of a terminal that rewrites itself, never
// more than a few times a second; off, it writes nothing (stderr is a pipe
// or a file, or --quiet). On one thread only: the one that searches, then
// the one that removes.
class ProgressLine {
 public:
  ProgressLine(int fd, bool on) : fd_(fd), on_(on) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void ShowSearch(const SearchProgress& progress);
  // A removal pass (Deleted or Trashed) or an undo (Restored).
  void ShowRemoval(const RemovalProgress& progress, PassSummary::Kind kind);
  // Takes the line away, so that what follows starts on a clean line.
  void Clear();

 private:
  void Show(const std::string& text, bool last);

  int fd_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace quillfen
