#pragma once

namespace quillfen {

// How the system names an open file or folder: a descriptor on Linux, a
// HANDLE on Windows. Code above platform only holds one and hands it back to
// platform's calls; what it means, and how it is opened or closed, stays in
// platform. kNoHandle is the value of none.
#ifdef _WIN32
using NativeHandle = void*;
inline constexpr NativeHandle kNoHandle = nullptr;
#else
using NativeHandle = int;
inline constexpr NativeHandle kNoHandle = -1;
#endif

}  // namespace quillfen
