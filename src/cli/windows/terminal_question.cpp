#include "cli/terminal_question.h"

#include <io.h>
#include <windows.h>

#include <optional>
#include <string>

#include "cli/standard_streams.h"
#include "platform/windows/wide_text.h"
#include "text/ascii_fold.h"
#include "text/blank_trim.h"

namespace quillfen {
namespace {

// How often a wait looks at the stop request.
constexpr DWORD kLookEveryMs = 100;

// Whether a key has been pressed on the console `console`. Other events
// (a key let go, the mouse, a resize, the focus) are taken away, so that a
// wait for a key is not woken by them again.
bool KeyWaiting(HANDLE console) {
  for (;;) {
    INPUT_RECORD event{};
    DWORD count = 0;
    if (!PeekConsoleInputW(console, &event, 1, &count) || count == 0) return false;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return true;
    if (!ReadConsoleInputW(console, &event, 1, &count)) return false;
  }
}

// One line typed on the console `console`, without its end; nothing once
// `stop` is raised or the input ends. The console reads a line in its own
// way (editing, echo) and hands it over at Enter; until a key is pressed
// the wait looks at `stop` every few moments, and a Ctrl+C once typing
// began ends the console's read.
std::optional<std::string> ReadConsoleLine(HANDLE console, const std::atomic<bool>& stop) {
  std::wstring line;
  for (;;) {
    if (stop.load()) return std::nullopt;
    if (WaitForSingleObject(console, kLookEveryMs) == WAIT_TIMEOUT || !KeyWaiting(console)) continue;
    wchar_t piece[256];
    DWORD got = 0;
    if (!ReadConsoleW(console, piece, static_cast<DWORD>(std::size(piece)), &got, nullptr)) return std::nullopt;
    if (stop.load()) return std::nullopt;
    line.append(piece, got);
    if (const std::size_t end = line.find(L'\n'); end != std::wstring::npos) {
      line.resize(end);
      break;
    }
  }
  return Utf8FromWide(line);
}

// One line of bytes from a pipe or a file (a test's input), without its end.
std::optional<std::string> ReadByteLine(HANDLE input, const std::atomic<bool>& stop) {
  std::string line;
  for (;;) {
    if (stop.load()) return std::nullopt;
    char byte = 0;
    DWORD got = 0;
    if (!ReadFile(input, &byte, 1, &got, nullptr) || got == 0 || byte == '\n') break;
    line += byte;
  }
  return line;
}

}  // namespace

Answer AskOnTerminal(int inFd, int errFd, std::string_view question, const std::atomic<bool>& stop) {
  WriteText(errFd, question);
  const HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(inFd));
  DWORD mode = 0;
  const std::optional<std::string> line =
      GetConsoleMode(input, &mode) ? ReadConsoleLine(input, stop) : ReadByteLine(input, stop);
  if (stop.load()) return Answer::kStopped;
  if (!line) return Answer::kNo;
  std::string answer(TrimControlsAndSpaces(*line));
  for (char& c : answer) c = AsciiUpper(c);
  return answer == "Y" || answer == "YES" ? Answer::kYes : Answer::kNo;
}

}  // namespace quillfen
