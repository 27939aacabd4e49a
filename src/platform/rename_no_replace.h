#pragma once

namespace quillfen {

// The renameat2 call RenameNoReplace makes; tests pass one that answers
// EINVAL or ENOSYS, to drive the fallback.
using Renameat2Call = int (*)(int fromDir, const char* from, int toDir, const char* to, unsigned int flags);

// Renames `from` in `fromDir` to `to` in `toDir`, never over an existing name:
// renameat2 with RENAME_NOREPLACE, and where that is unsupported (EINVAL from
// a file system without it, ENOSYS from a kernel without renameat2) a look
// for `to` first, then renameat. Returns 0 or an errno value (EEXIST when
// the name is taken, a link or a dangling link included). The fallback is
// only as safe as the folder is private to us: a name made between the look
// and the rename is replaced. `renameat2`: the call to make, the system's
// when null.
int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to, Renameat2Call renameat2 = nullptr);

}  // namespace quillfen
