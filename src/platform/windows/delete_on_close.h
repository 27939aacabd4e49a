#pragma once

#include "platform/native_handle.h"

namespace quillfen {

// Marks the open file `handle` for deletion as its last handle closes,
// whatever its name is by then. A locked file's own handle has no DELETE
// access (so that plain readers may still look at it), so a second handle to
// the same file, with that access, marks it. Nothing happens when that
// fails: the caller's file stays, which each caller can take (the next start
// finds a journal left, as after a kill).
void DeleteOnClose(NativeHandle handle);

}  // namespace quillfen
