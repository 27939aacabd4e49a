#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillfen {

// The bytes an unprivileged user may still write on the file system holding
// `path` (statvfs: available blocks times their size); nothing when it cannot
// be read. A measure of the whole file system: other writers move it too.
std::optional<std::uint64_t> AvailableBytes(const std::string& path);

}  // namespace quillfen
