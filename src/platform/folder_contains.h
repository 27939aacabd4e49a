#pragma once

#include <string_view>

namespace quillfen {

// Whether `path` is `folder` or lies below it, both absolute and written
// without a trailing '/' (except "/" itself): "/" contains every absolute
// path; any other folder contains itself and what starts with "folder/".
// An empty folder contains nothing. Bytes compare exactly, so "/a" does not
// contain "/ab".
constexpr bool FolderContains(std::string_view folder, std::string_view path) {
  if (folder.empty()) return false;
  if (folder == "/") return path.starts_with('/');
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace quillfen
