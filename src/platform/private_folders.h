#pragma once

#include <string>

namespace quillfen {

// Makes `folder` and any missing folders above it, each with mode 0700 (less
// the umask), so that only their owner can reach in; folders that exist
// already are left as they are, links to folders included. True when
// `folder` is a folder afterwards.
bool MakePrivateFolders(const std::string& folder);

}  // namespace quillfen
