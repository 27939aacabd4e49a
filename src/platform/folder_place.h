#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// Where the open folder `fd` is now, as the kernel names it, ending with
// '/'; where the kernel cannot say, the real path of `fallback`.
std::string HeldFolderPath(int fd, const std::string& fallback);

// Whether the open folder `fd`, opened as `relative` (names below a start
// folder, empty for the start itself), is still reached from the start
// folder by those same names, and the start folder from the root by its
// path: not moved out, and no link put in its place or in place of a folder
// above it. `startPath` is the start folder's real path (HeldFolderPath).
//
// It costs one call when the folder is where it was: the kernel's name for
// the handle (/proc/self/fd) is compared with the path it should have. Only
// when they differ, or the kernel cannot say, is the folder opened again
// from the root, name by name, and compared by identity.
bool FolderStillInPlace(std::string_view startPath, std::string_view relative, int fd);

}  // namespace quillfen
