#pragma once

namespace quillfen {

// Renames `from` in `fromDir` to `to` in `toDir`, never over an existing name:
// renameat2 with RENAME_NOREPLACE, and on file systems without it (EINVAL) a
// look for `to` first, then renameat. Returns 0 or an errno value (EEXIST when
// the name is taken). The fallback is only as safe as the folder is private
// to us: a name made between the look and the rename is replaced.
int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to);

}  // namespace quillfen
