#include "platform/mount_points.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace quillfen {
namespace {

// The mount table writes space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

}  // namespace

std::vector<std::string> MountPointsBelow(const std::string& folder) {
  std::vector<std::string> below;
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  const std::string prefix = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
  while (std::getline(table, line)) {
    // id parent major:minor root mount-point ...
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    point = Unescape(point);
    if (point.size() > prefix.size() && point.compare(0, prefix.size(), prefix) == 0) {
      below.push_back(point.substr(prefix.size()));
    }
  }
  return below;
}

std::string CanonicalFolder(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  if (!resolved) return {};
  std::string path(resolved.get());
  if (path.back() != '/') path.push_back('/');
  return path;
}

}  // namespace quillfen
