#include "platform/trash_directory_paths.h"

#include "platform/home_folder.h"

#include <algorithm>

namespace quillfen {
std::string HomeTrashFolder() {
  const std::string data = UserBaseFolder("XDG_DATA_HOME", ".local/share");
  return (data.empty() ? std::string("/.local/share") : data) + "/Trash";
}

bool IsTopTrashName(std::string_view name) {
  if (name == ".Trash") return true;
  constexpr std::string_view kPrefix = ".Trash-";
  if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return false;
  name.remove_prefix(kPrefix.size());
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool LiesInTrash(std::string_view canonical, std::string_view homeTrash, const std::vector<std::string>& mountPoints) {
  if (!homeTrash.empty() && canonical.substr(0, homeTrash.size()) == homeTrash) return true;
  for (const std::string& point : mountPoints) {
    const std::size_t top = point == "/" ? 1 : point.size() + 1;  // where the path below the mount begins
    if (canonical.size() <= top || canonical.compare(0, point.size(), point) != 0 || canonical[top - 1] != '/') {
      continue;
    }
    const std::string_view below = canonical.substr(top);
    if (IsTopTrashName(below.substr(0, below.find('/')))) return true;
  }
  return false;
}

}  // namespace quillfen
