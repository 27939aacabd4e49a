#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace quillfen {

// The write(2) call WriteAll makes; tests pass one that fails on cue.
using WriteCall = ssize_t (*)(int fd, const void* bytes, std::size_t count);

// Writes all of `bytes` to `fd`, resuming after partial writes and EINTR.
// False on failure with errno set; a write that takes no byte fails with
// ENOSPC, as the device would be full, rather than being retried for ever.
bool WriteAll(int fd, std::string_view bytes, WriteCall write = nullptr);

}  // namespace quillfen
