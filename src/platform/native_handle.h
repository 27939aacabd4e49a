#pragma once

namespace quillfen {

// How the system names an open file or folder: a descriptor here. Code above
// platform only holds one and hands it back to platform's calls; what it
// means, and how it is opened or closed, stays in platform.
using NativeHandle = int;

}  // namespace quillfen
