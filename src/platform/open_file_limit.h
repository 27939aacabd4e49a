#pragma once

namespace quillfen {

// Raises this process's limit on open files to the most it may have. A walk
// keeps one folder open per level, and build trees can be deep.
void RaiseOpenFileLimit();

}  // namespace quillfen
