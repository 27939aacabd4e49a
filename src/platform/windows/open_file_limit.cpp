#include "platform/open_file_limit.h"

namespace quillfen {

// Windows sets no limit on the handles a process may hold beyond the
// system's memory (some sixteen million per process): there is no number to
// read and nothing to raise.
std::optional<std::uint64_t> OpenFileLimit() { return std::nullopt; }

void RaiseOpenFileLimit() {}

}  // namespace quillfen
