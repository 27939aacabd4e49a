#include "platform/private_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace quillfen {

bool MakePrivateFolders(const std::string& folder) {
  if (folder.empty()) return false;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // The folder above first: the nearest one that exists ends the climb.
  const auto slash = folder.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  if (parent != folder && !MakePrivateFolders(parent)) return false;
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return false;
}

}  // namespace quillfen
