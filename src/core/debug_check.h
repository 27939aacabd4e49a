#pragma once

#include <cassert>

// Checks an invariant in debug builds. Release builds (NDEBUG) do not run the
// check but still compile it, so a check that no longer compiles is seen in
// every build, not only in the debug one nobody built.
#ifdef NDEBUG
#define QUILLFEN_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#else
#define QUILLFEN_ASSERT(condition) assert(condition)
#endif
