/*
 * Opens a single name below an open folder handle with NtCreateFile, and turns each failure into
 * an empty handle and an errno value.
 */
#include "platform/windows/relative_open.h"

#include <windows.h>
#include <winternl.h>

#include <string>

#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

namespace quillfen {

FileHandle OpenRelative(NativeHandle dir, std::string_view name, const RelativeOpen& how, int* error) {
  std::wstring wide = WideFromUtf8(name);
  // A counted string holds at most 32767 characters.
  if (wide.size() > 32767 || wide.find_first_of(L"\\/") != std::wstring::npos || wide.empty()) {
    errno = wide.empty() ? ENOENT : wide.size() > 32767 ? ENAMETOOLONG : EINVAL;
    if (error != nullptr) *error = errno;
    return {};
  }
  // Lengths are in bytes, not characters: 32767 characters make 65534, which fits a USHORT, while
  // 32768 would wrap to 0.
  UNICODE_STRING text{.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t)),
                      .MaximumLength = static_cast<USHORT>(wide.size() * sizeof(wchar_t)),
                      .Buffer = wide.data()};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, dir, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  // SYNCHRONIZE is added because NtCreateFile requires it for synchronous handles.
  const NTSTATUS status = NtCreateFile(&handle, how.access | SYNCHRONIZE, &attributes, &io, nullptr,
                                       FILE_ATTRIBUTE_NORMAL, how.share, how.disposition,
                                       how.options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  // Native calls return their status instead of setting the last error; failures are negative.
  if (status < 0) {
    errno = ErrnoFromStatus(status);
    if (error != nullptr) *error = errno;
    return {};
  }
  if (error != nullptr) *error = 0;
  return FileHandle::Adopt(handle);
}

}  // namespace quillfen
