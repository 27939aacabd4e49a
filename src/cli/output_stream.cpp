/*
 * Sends buffered output to a descriptor in blocks and remembers the first failure, after which
 * Flush only discards.
 */
#include "cli/output_stream.h"

#include <cerrno>

#include "cli/standard_streams.h"
#include "core/system_reason.h"

namespace quillfen {

void OutputStream::WriteIfFull() {
  if (buffer_.size() >= kBlock) Flush();
}

void OutputStream::Flush() {
  if (state_ == State::kOpen && !buffer_.empty() && !WriteText(fd_, buffer_)) {
    error_ = errno;
    state_ = error_ == EPIPE ? State::kReaderGone : State::kFailed;
  }
  // Emptied after a failure too, so a long listing whose output is dropped does not pile up in
  // memory.
  buffer_.clear();
}

std::string OutputFailureText(int code) { return "無法寫入標準輸出：" + SystemErrorReason(code); }

int WriteWhole(int fd, int err, std::string_view text) {
  OutputStream out(fd);
  out.Buffer().assign(text);
  out.Flush();
  if (!out.failed()) return 0;
  WriteText(err, "quillfen: " + OutputFailureText(out.error()) + "\n");
  return 2;
}

}  // namespace quillfen
