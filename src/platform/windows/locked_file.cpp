#include "platform/locked_file.h"

#include <windows.h>
#include <winternl.h>

#include "platform/windows/relative_open.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

namespace quillfen {

// On Windows the lock is the file's sharing, which holds from the instant
// the file has its name (no unnamed file is needed to close the gap): the
// writer shares reading but not writing, and a reader that asks to share
// no writing cannot open the file while a writer has it open. A reader that
// has it holds it the same way: no writer can open it for writing, and no
// one can rename or replace it, until the reader closes it.
int CreateLockedFile(const std::string& path, FileHandle& file, const std::function<void()>& opened) {
  file = FileHandle::Adopt(CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.ok()) return LastErrno();
  if (opened) opened();
  return 0;
}

FileHandle LockIdleFile(NativeHandle dir, const char* name) {
  return OpenRelative(dir, name,
                      {.access = GENERIC_READ, .share = FILE_SHARE_READ, .disposition = FILE_OPEN,
                       .options = FILE_NON_DIRECTORY_FILE});
}

std::optional<std::string> ReadWholeFile(NativeHandle handle, std::uint64_t most) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return std::nullopt;
  }
  const std::uint64_t size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  if (size > most || size > SIZE_MAX) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    // Read from the offset, as pread does: the handle's position is not used.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(done);
    at.OffsetHigh = static_cast<DWORD>(std::uint64_t{done} >> 32);
    const std::size_t left = text.size() - done;
    DWORD got = 0;
    if (!ReadFile(handle, text.data() + done, left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(left), &got, &at) ||
        got == 0) {
      break;
    }
    done += got;
  }
  text.resize(done);
  return text;
}

}  // namespace quillfen
