#pragma once

namespace quillfen {

// Makes large freed blocks go back to the system at once. A search builds
// its rows in blocks that it frees as the list takes them over; by default
// the allocator keeps such memory for reuse, and the window would hold it
// after the search as well as the list.
void ReturnLargeBlocksAtOnce();

}  // namespace quillfen
