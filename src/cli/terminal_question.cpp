/*
 * Writes a question and judges the one line that answers it, gathered byte by byte between looks
 * at the stop flag. A line cut short by the end of the input or an error is judged by what had
 * arrived.
 */
#include "cli/terminal_question.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "cli/standard_streams.h"
#include "text/ascii_fold.h"
#include "text/blank_trim.h"

namespace quillfen {

Answer AskOnTerminal(int inFd, int errFd, std::string_view question, const std::atomic<bool>& stop) {
  WriteText(errFd, question);
  std::string line;
  for (;;) {
    if (stop.load()) return Answer::kStopped;
    pollfd wait{inFd, POLLIN, 0};
    // A signal ends the wait with EINTR whatever SA_RESTART says; the
    // flag it set is read above.
    const int ready = ::poll(&wait, 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char byte = 0;
    const ssize_t got = ::read(inFd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == '\n') break;
    line += byte;
  }
  // A stop raised since the loop's last look outranks a line already typed, even a yes.
  if (stop.load()) return Answer::kStopped;
  std::string answer(TrimControlsAndSpaces(line));
  for (char& c : answer) c = AsciiUpper(c);
  return answer == "Y" || answer == "YES" ? Answer::kYes : Answer::kNo;
}

}  // namespace quillfen
