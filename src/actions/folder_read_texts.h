#pragma once

#include <string>

namespace quillfen {

// Why a folder could not be read, in Traditional Chinese, for the errno
// value its open or its listing gave; empty for 0, where none is known.
std::string FolderReadReason(int code);

}  // namespace quillfen
