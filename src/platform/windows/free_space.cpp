#include "platform/free_space.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace quillfen {

std::optional<std::uint64_t> AvailableBytes(const std::string& path) {
  // What the calling user may still write, its quota counted, as statvfs's
  // available blocks are; the call takes a folder.
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(SystemPath(path).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

}  // namespace quillfen
