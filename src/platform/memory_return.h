#pragma once

namespace quillfen {

// Makes large freed blocks go back to the system at once. A search builds
// its rows in blocks that it frees as the list takes them over; by default
// the allocator keeps such memory for reuse, and the window would hold it
// after the search as well as the list.
void ReturnLargeBlocksAtOnce();

// Gives the system back the free pages the allocator holds in every heap,
// the worker threads' among them. A search's workers free their row blocks
// into heaps of their own, which otherwise keep those pages for reuse by
// threads that have ended.
void ReturnFreedMemory();

}  // namespace quillfen
