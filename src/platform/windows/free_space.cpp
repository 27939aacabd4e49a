#include "platform/free_space.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace quillfen {

// GetDiskFreeSpaceExW answers for a folder: a file's path is asked through
// its folder. Its first answer is what this user may still write (quotas
// taken into account).
std::optional<std::uint64_t> AvailableBytes(const std::string& path) {
  std::string folder = path;
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) folder = path.substr(0, path.rfind('/') + 1);
  if (!folder.ends_with('/')) folder += '/';
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(SystemPath(folder).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

}  // namespace quillfen
