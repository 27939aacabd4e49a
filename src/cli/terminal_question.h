#pragma once

#include <atomic>
#include <string_view>

namespace quillfen {

enum class Answer { kYes, kNo, kStopped };

// Writes `question` to `errFd` and reads one line from `inFd` (a terminal):
// "y" or "yes" in any case, blanks around it allowed, is yes; anything else,
// an empty line and the end of the input are no. A `stop` raised while it
// waits (Ctrl+C) ends the wait with kStopped.
Answer AskOnTerminal(int inFd, int errFd, std::string_view question, const std::atomic<bool>& stop);

}  // namespace quillfen
