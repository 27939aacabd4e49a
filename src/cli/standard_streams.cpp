#include "cli/standard_streams.h"

#include <signal.h>
#include <unistd.h>

#include "platform/write_all.h"

namespace quillfen {

void PrepareStandardStreams() { ::signal(SIGPIPE, SIG_IGN); }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

// A terminal here takes the bytes as they are.
bool WriteText(int fd, std::string_view text) { return WriteAll(fd, text); }

}  // namespace quillfen
