#include "platform/memory_return.h"

namespace quillfen {

// Nothing to set on Windows: the C runtime allocates from the process heap,
// which takes a block above its threshold (under a megabyte) straight from
// the system and gives it back the moment it is freed.
void ReturnLargeBlocksAtOnce() {}

// The process heap gives large blocks back as they are freed (see above).
void ReturnFreedMemory() {}

}  // namespace quillfen
