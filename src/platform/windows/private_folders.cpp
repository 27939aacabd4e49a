#include "platform/private_folders.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace quillfen {
namespace {

bool IsFolder(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(SystemPath(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether `folder` is a drive's or a share's root, which cannot be made.
bool IsRoot(const std::string& folder) {
  if (folder.size() <= 3 && folder.size() >= 2 && folder[1] == ':') return true;
  return folder.starts_with("//") && folder.find('/', folder.find('/', 2) + 1) == std::string::npos;
}

}  // namespace

// A new folder takes the access list its parent gives new folders: under the
// user's profile (%LOCALAPPDATA%, %APPDATA%), where these folders are made,
// only the user, the system and administrators reach in. Windows has no
// mode to set beside it.
bool MakePrivateFolders(const std::string& folder) {
  if (folder.empty()) return false;
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/' && !IsRoot(path)) path.pop_back();
  if (IsFolder(path)) return true;
  if (IsRoot(path)) return false;
  const auto slash = path.rfind('/');
  if (slash != std::string::npos) {
    const std::string parent = path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
    if (parent != path && !MakePrivateFolders(parent)) return false;
  }
  if (CreateDirectoryW(SystemPath(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
    return IsFolder(path);
  }
  return false;
}

}  // namespace quillfen
