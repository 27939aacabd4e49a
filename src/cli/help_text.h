#pragma once

#include <string>

namespace quillfen {

// The texts `quillfen --help` and `quillfen --version` print, both programs
// alike: the window's use first, then the runs without it.
std::string HelpText();
std::string VersionText();

}  // namespace quillfen
