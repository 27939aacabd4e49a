#pragma once

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <cstddef>
#include <string_view>

#include "platform/native_handle.h"

namespace quillfen {

#ifdef _WIN32
// The write WriteAll makes: the bytes WriteFile took, or -1 with errno set
// (windows/system_error.h); tests pass one that fails on cue.
using WriteCall = long long (*)(NativeHandle handle, const void* bytes, std::size_t count);
#else
// The write(2) call WriteAll makes; tests pass one that fails on cue.
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);
#endif

// Writes all of `bytes` to `fd`, resuming after partial writes and EINTR.
// False on failure with errno set; a write that takes no byte fails with
// ENOSPC, as the device would be full, rather than being retried for ever.
bool WriteAll(NativeHandle fd, std::string_view bytes, WriteCall write = nullptr);

}  // namespace quillfen
