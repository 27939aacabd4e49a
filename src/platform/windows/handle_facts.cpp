#include "platform/windows/handle_facts.h"

#include <windows.h>
#include <winioctl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/windows/file_facts.h"

namespace quillfen {

std::optional<HandleFacts> FactsOf(NativeHandle handle) {
  FileFacts facts;
  if (const int error = ReadFileFacts(handle, facts); error != 0) {
    errno = error;
    return std::nullopt;
  }
  return HandleFacts{.identity = facts.identity,
                     .stamp = facts.stamp,
                     .attributes = facts.attributes,
                     .folder = facts.folder() && !facts.reparsePoint(),
                     .reparse = facts.reparsePoint(),
                     .readOnly = (facts.attributes & FILE_ATTRIBUTE_READONLY) != 0,
                     .size = facts.bytes,
                     .links = facts.links};
}

bool IsVolumeMountPoint(NativeHandle handle) {
  // REPARSE_DATA_BUFFER's mount point form, which not every SDK declares:
  // the tag, the lengths, then the substitute and print names' places.
  struct MountPointData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
  };
  alignas(8) static thread_local char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
  DWORD got = 0;
  if (!DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &got, nullptr) ||
      got < sizeof(MountPointData)) {
    return false;
  }
  MountPointData data;
  std::memcpy(&data, buffer, sizeof data);
  if (data.tag != IO_REPARSE_TAG_MOUNT_POINT) return false;
  const std::size_t begin = sizeof data + data.substituteOffset;
  if (begin + data.substituteLength > got) return false;
  std::wstring target(data.substituteLength / sizeof(wchar_t), L'\0');
  std::memcpy(target.data(), buffer + begin, target.size() * sizeof(wchar_t));
  return std::wstring_view(target).starts_with(L"\\??\\Volume{");
}

}  // namespace quillfen
