#include "cli/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"
#include "platform/write_all.h"

namespace quillfen {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The UTF-16 of `text` written to the console `console`, in pieces a
// console takes at once.
bool WriteConsoleText(HANDLE console, std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < wide.size();) {
    std::size_t count = std::min(kPiece, wide.size() - at);
    // A pair is never split between two writes.
    if (count < wide.size() - at && IS_HIGH_SURROGATE(wide[at + count - 1])) --count;
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written, nullptr)) {
      errno = LastErrno();
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    at += written;
  }
  return true;
}

}  // namespace

void PrepareStandardStreams() {
  // The C library would turn "\n" into "\r\n" on a stream in text mode;
  // -0 and --json are the same bytes as on every system.
  for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  // The progress line rewrites itself with "\r" and an erase sequence,
  // which a console reads once asked to.
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (IsConsole(err) && GetConsoleMode(err, &mode)) {
    SetConsoleMode(err, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

bool IsTerminal(int fd) { return IsConsole(HandleOf(fd)); }

bool WriteText(int fd, std::string_view text) {
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  return IsConsole(handle) ? WriteConsoleText(handle, text) : WriteAll(handle, text);
}

}  // namespace quillfen
