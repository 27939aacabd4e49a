#include "platform/mount_points.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/file_handle.h"
#include "platform/windows/file_facts.h"
#include "platform/windows/wide_text.h"

// What a mount is on Windows: a volume, reached at a drive's root or at a
// folder that is a mount point. A mount point is a reparse point, and the
// walk never enters one, so nothing below a start folder lies on another
// volume: a walk that keeps to one file system walks as any other, and no
// mount below a folder has to be left out. Points are written without a
// trailing '/' ("C:", "C:/mnt/data", "//server/share"), as Linux's are
// (but for its root "/", which Windows has none of).

namespace quillfen {
namespace {

// The point without its trailing separator.
std::string Point(std::wstring_view volumePath) {
  std::string point = ProgramPath(volumePath);
  while (!point.empty() && point.back() == '/') point.pop_back();
  return point;
}

// The volume path (a mount point with its trailing '\') under which `path` lies.
std::optional<std::wstring> VolumePathOf(const std::wstring& path) {
  std::wstring volume(path.size() + 2, L'\0');
  if (!GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return std::nullopt;
  volume.resize(wcslen(volume.c_str()));
  return volume;
}

// A drive ("C:") or a share ("//server/share"): no volume holds it.
bool IsVolumeTop(const std::string& point) {
  if (point.starts_with("//")) return std::count(point.begin(), point.end(), '/') <= 3;
  return point.find('/') == std::string::npos;
}

}  // namespace

std::optional<std::string> MountPointOf(std::string_view path) {
  const auto volume = VolumePathOf(SystemPath(path));
  if (!volume) return std::nullopt;
  return Point(*volume);
}

std::vector<std::string> MountPointsOver(std::string_view path) {
  // The nearest mount point, then the one under which the folder holding it
  // lies, up to the drive's root or the share.
  std::vector<std::string> points;
  std::wstring at = SystemPath(path);
  while (const auto volume = VolumePathOf(at)) {
    std::string point = Point(*volume);
    if (std::find(points.begin(), points.end(), point) != points.end()) break;
    points.push_back(point);
    if (IsVolumeTop(point)) break;
    at = SystemPath(point.substr(0, point.rfind('/') + 1));
  }
  return {points.rbegin(), points.rend()};
}

std::vector<std::string> MountPointsBelow(const std::string& /*folder*/) { return {}; }

std::vector<std::string> MountPointsOfPartlyMounted(const std::vector<std::string>& /*points*/) { return {}; }

std::optional<std::uint64_t> MountIdOf(NativeHandle handle) {
  FileFacts facts;
  if (ReadFileFacts(handle, facts) != 0) return std::nullopt;
  return facts.identity.device;
}

std::vector<std::uint64_t> MountIdsNow() { return {}; }

std::string CanonicalFolder(const std::string& folder) {
  const FileHandle handle = FileHandle::Open(folder.c_str());
  if (!handle.ok()) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle.native(), path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length + 1);
  }
  std::string canonical = ProgramPath(path);
  if (!canonical.ends_with('/')) canonical += '/';
  return canonical;
}

}  // namespace quillfen
