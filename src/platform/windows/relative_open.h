#pragma once

#include <string_view>

#include "platform/file_handle.h"

namespace quillfen {

// How OpenRelative opens: NtCreateFile's access, sharing, disposition
// (FILE_OPEN, FILE_CREATE, ...) and options (FILE_DIRECTORY_FILE, ...).
// FILE_OPEN_REPARSE_POINT and FILE_SYNCHRONOUS_IO_NONALERT are always added:
// a reparse point (junction, symbolic link, mount point) is opened as itself,
// never followed, and the handle works with ReadFile and WriteFile.
struct RelativeOpen {
  unsigned long access = 0;
  unsigned long share = 0;
  unsigned long disposition = 0;
  unsigned long options = 0;
};

// Opens the entry `name` (one name, UTF-8, no separator) of the open folder
// `dir` relative to that handle, as openat does: a folder renamed or
// replaced above `dir` changes nothing. An empty handle on failure, with
// errno and `*error` (when given) the errno value of the cause. Names are compared as the file
// system compares them (case-insensitively on NTFS).
FileHandle OpenRelative(NativeHandle dir, std::string_view name, const RelativeOpen& how, int* error = nullptr);

}  // namespace quillfen
