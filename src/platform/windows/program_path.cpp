#include "platform/program_path.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace quillfen {

std::string ProgramFolder() {
  // The buffer grows until the whole path fits: a path may be longer than
  // MAX_PATH.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "./";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::string program = ProgramPath(path);
  return program.substr(0, program.rfind('/') + 1);
}

}  // namespace quillfen
