#include "cli/progress_line.h"

#include "actions/progress_texts.h"
#include "cli/standard_streams.h"

namespace quillfen {
namespace {

constexpr std::chrono::milliseconds kEvery{100};

}  // namespace

void ProgressLine::ShowSearch(const SearchProgress& progress) {
  if (!on_) return;
  Show(SearchingText(progress), false);
}

void ProgressLine::ShowRemoval(const RemovalProgress& progress, PassSummary::Kind kind) {
  if (!on_) return;
  Show(RemovingText(progress, kind), progress.done == progress.total);
}

void ProgressLine::Show(const std::string& text, bool last) {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_ && !last) return;
  next_ = now + kEvery;
  // Back to the start of the line, the text, and the rest of the old line cleared.
  WriteText(fd_, "\r" + text + "\x1b[K");
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  WriteText(fd_, "\r\x1b[K");
  shown_ = false;
}

}  // namespace quillfen
