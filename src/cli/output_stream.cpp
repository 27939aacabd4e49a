/*
 * Passes buffered output to WriteAll until a write fails.
 */
#include "cli/output_stream.h"

#include <cerrno>

#include "platform/write_all.h"

namespace quillfen {

void OutputStream::WriteIfFull() {
  if (buffer_.size() >= kBlock) Flush();
}

void OutputStream::Flush() {
  if (state_ == State::kOpen && !buffer_.empty() && !WriteAll(fd_, buffer_)) {
    error_ = errno;
    state_ = error_ == EPIPE ? State::kReaderGone : State::kFailed;
  }
  // Cleared after a failure too, so dropped output cannot pile up.
  buffer_.clear();
}

}  // namespace quillfen
