#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// Standard output, written in large blocks. A reader that goes away (EPIPE,
// with SIGPIPE ignored) ends the output quietly, as `head` expects; any
// other failure is kept for the caller to report. Either way later writes
// are dropped.
class OutputStream {
 public:
  enum class State { kOpen, kReaderGone, kFailed };

  explicit OutputStream(int fd) : fd_(fd) {}
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Where the caller appends; written out once it holds a block.
  std::string& Buffer() { return buffer_; }
  void WriteIfFull();
  // Writes out what is buffered.
  void Flush();

  State state() const { return state_; }
  int error() const { return error_; }  // the errno value of kFailed
  bool failed() const { return state_ == State::kFailed; }

 private:
  static constexpr std::size_t kBlock = std::size_t{64} << 10;

  int fd_;
  std::string buffer_;
  State state_ = State::kOpen;
  int error_ = 0;
};

// What the command line says when its standard output could not be written
// (`code`, the errno value): "無法寫入標準輸出：REASON".
std::string OutputFailureText(int code);

// Writes `text` whole to `fd` (--help, --version) and flushes it. Returns
// 0, also when the reader went away; 2 after saying on `err` why the
// output failed.
int WriteWhole(int fd, int err, std::string_view text);

}  // namespace quillfen
