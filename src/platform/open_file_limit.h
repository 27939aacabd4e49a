#pragma once

#include <cstdint>
#include <optional>

namespace quillfen {

// How many files this process may have open now; none when there is no
// limit or it cannot be read.
std::optional<std::uint64_t> OpenFileLimit();

// Raises this process's limit on open files to the most it may have. A walk
// keeps one folder open per level, and build trees can be deep.
void RaiseOpenFileLimit();

}  // namespace quillfen
