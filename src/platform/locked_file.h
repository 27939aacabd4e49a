#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_handle.h"

namespace quillfen {

// Creates the private file `path` for writing, locked (flock; on Windows,
// its sharing: see windows/locked_file.cpp) before it has
// its name, so that no reader that skips locked files (a starting recovery)
// can ever find it named and unlocked. A name `path` left there is replaced.
// `opened` (a test's seam) runs once the file is open and not yet locked.
// 0 or an errno value. On a file system without unnamed files the name
// comes first: there the lock follows the name at once.
int CreateLockedFile(const std::string& path, FileHandle& file, const std::function<void()>& opened = {});

// Opens and locks the file `name` of the folder `dir` for reading, unless a
// running writer holds it locked (or it was replaced meanwhile, which a
// running writer does); an empty handle then.
FileHandle LockIdleFile(NativeHandle dir, const char* name);

// The whole of the regular file `fd`, read from its start; nothing when it
// is not a regular file, cannot be read, or holds more than `most` bytes.
std::optional<std::string> ReadWholeFile(NativeHandle fd, std::uint64_t most);

}  // namespace quillfen
