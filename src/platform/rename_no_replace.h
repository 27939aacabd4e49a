#pragma once

namespace quillfen {

// Renames `from` in `fromDir` to `to` in `toDir`, never over an existing name:
// renameat2 with RENAME_NOREPLACE, and where that is unsupported (EINVAL from
// a file system without it, ENOSYS from a kernel without renameat2) a look
// for `to` first, then renameat. Returns 0 or an errno value (EEXIST when
// the name is taken, a link or a dangling link included). The fallback is
// only as safe as the folder is private to us: a name made between the look
// and the rename is replaced.
int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to);

// The renameat2 call RenameNoReplace makes. Tests put one here that answers
// EINVAL or ENOSYS, to drive the fallback, and the system's back afterwards.
using Renameat2Call = int (*)(int fromDir, const char* from, int toDir, const char* to, unsigned int flags);
extern Renameat2Call g_renameat2Call;

}  // namespace quillfen
