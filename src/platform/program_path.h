#pragma once

#include <string>

namespace quillfen {

// The folder holding the running program file, with a trailing '/'.
std::string ProgramFolder();

}  // namespace quillfen
