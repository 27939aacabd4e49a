#include "platform/memory_return.h"

#include <malloc.h>

namespace quillfen {

void ReturnLargeBlocksAtOnce() {
  // A fixed threshold also stops glibc from raising it after each large free,
  // which would move later large blocks into heaps that are not given back.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace quillfen
