/*
 * One statvfs call gives the free bytes, the block count widened to 64 bits before multiplying.
 */
#include "platform/free_space.h"

#include <sys/statvfs.h>

namespace quillfen {

std::optional<std::uint64_t> AvailableBytes(const std::string& path) {
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace quillfen
