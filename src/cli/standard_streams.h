#pragma once

#include <string_view>

namespace quillfen {

// The program's standard streams (0, 1 and 2, or the descriptors a test
// passes in their stead), as the system has them.

// Made ready before the run writes a byte: a reader that goes away ends
// the output with EPIPE instead of ending the program, and no byte is
// translated on its way out.
void PrepareStandardStreams();

// Whether `fd` is a terminal (a console): the progress line and the
// question go there only.
bool IsTerminal(int fd);

// Writes `text` whole to `fd`: on a terminal as the terminal shows text
// (UTF-8 bytes, which a console takes as UTF-16), to a pipe or a file the
// very bytes. False on failure with errno set (EPIPE: the reader went away).
bool WriteText(int fd, std::string_view text);

}  // namespace quillfen
