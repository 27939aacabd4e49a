#pragma once

#include <string>

namespace quillfen {

// The texts `quillfen --help` and `quillfen --version` print, both programs
// alike: the window's use first, then the runs without it.
std::string HelpText();
std::string VersionText();
// What `quillfen --presets` prints: each preset's name and what it catches
// on a line, its masks (as --preset and the custom field take them) on the next.
std::string PresetsText();

}  // namespace quillfen
