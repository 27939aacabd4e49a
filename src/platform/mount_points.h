#pragma once

#include <string>
#include <vector>

namespace quillfen {

// The mount points strictly below `folder` (an absolute path without links),
// as paths relative to it, each without a trailing '/'. Empty when the
// mount table cannot be read.
std::vector<std::string> MountPointsBelow(const std::string& folder);

// The folder's absolute path with every link resolved, ending with '/';
// empty when it cannot be resolved.
std::string CanonicalFolder(const std::string& folder);

}  // namespace quillfen
