#include "settings/bounded_read.h"

#include <windows.h>

#include "platform/file_handle.h"
#include "platform/windows/wide_text.h"
#include "settings/ini_lines.h"

namespace quillfen {

FileText ReadFileBounded(const std::string& path, std::size_t limit) {
  FileText result;
  const FileHandle file = FileHandle::Adopt(CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) {
    const DWORD error = GetLastError();
    result.state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileText::State::kMissing
                                                                                   : FileText::State::kUnreadable;
    return result;
  }
  // A pipe or a device in the file's place is not read: it could hang.
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(file.native()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.native(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result.state = FileText::State::kUnreadable;
    return result;
  }
  // One byte past the limit tells a longer file, and whether a CR at the
  // limit is the first half of a CR LF.
  std::string& bytes = result.bytes;
  bytes.resize(limit + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t left = bytes.size() - got;
    DWORD n = 0;
    if (!ReadFile(file.native(), bytes.data() + got, left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(left), &n,
                  nullptr)) {
      return FileText{.state = FileText::State::kUnreadable, .bytes = {}, .truncated = false};
    }
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  if (got > limit) {
    result.truncated = true;
    bytes.resize(WholeLinesWithin(bytes, limit).size());
  }
  bytes.shrink_to_fit();
  result.state = FileText::State::kRead;
  return result;
}

}  // namespace quillfen
