#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_handle.h"

namespace quillfen {

// The mount point under which `path` (absolute, without links) lies: the
// longest mount point in `mountInfo` (the text of /proc/self/mountinfo) that
// is `path` or one of its parent folders; of mounts on the same point, the
// last one, which hides the others.
std::optional<std::string> MountPointIn(std::string_view mountInfo, std::string_view path);

// The same, read from this process's own mount table.
std::optional<std::string> MountPointOf(std::string_view path);

// Every mount point that is `path` (absolute, without links) or one of its
// parent folders, each once, read from this process's own mount table; empty
// when it cannot be read.
std::vector<std::string> MountPointsOver(std::string_view path);

// The mount points strictly below `folder` (an absolute path without links),
// as paths relative to it, each without a trailing '/'. Empty when the
// mount table cannot be read.
std::vector<std::string> MountPointsBelow(const std::string& folder);

// Every mount point, each once, of the file systems of which a folder (not
// the whole) is mounted at one of `points` (absolute mount points), as a bind
// mount does: where else those file systems, or parts of them, are mounted.
// Empty when the mount table cannot be read.
std::vector<std::string> MountPointsOfPartlyMounted(const std::vector<std::string>& points);

// The identity of the mount the open file `handle` lies on (statx's mount
// ID, the first field of the mount table), which tells a bind mount of the
// same file system from the folder it shows; nothing when the kernel cannot
// say. On Windows, the volume's serial number.
std::optional<std::uint64_t> MountIdOf(NativeHandle handle);

// The IDs of every mount in this process's mount table now, sorted; empty
// when it cannot be read.
std::vector<std::uint64_t> MountIdsNow();

// The folder's absolute path with every link resolved, ending with '/';
// empty when it cannot be resolved.
std::string CanonicalFolder(const std::string& folder);

}  // namespace quillfen
