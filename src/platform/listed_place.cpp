/*
 * Cuts a listed path into folder and name by comparing text alone.
 */
#include "platform/listed_place.h"

// The split of a listed path makes no system call: both systems build it.
namespace quillfen {

std::optional<ListedPlace> SplitListedPath(std::string_view startFolder, std::string_view path) {
  if (startFolder.empty() || startFolder.back() != '/' || path.size() <= startFolder.size() ||
      path.substr(0, startFolder.size()) != startFolder || path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  ListedPlace place;
  // With start "/a/" and path "/a/b/c.txt", relative is "b/c.txt", folder "b" and name "c.txt".
  // The first two are views into the caller's path and last only as long as it does.
  place.relative = path.substr(startFolder.size());
  const std::size_t slash = place.relative.rfind('/');
  if (slash != std::string_view::npos) place.folder = place.relative.substr(0, slash);
  place.name = std::string(slash == std::string_view::npos ? place.relative : place.relative.substr(slash + 1));
  if (place.name.empty() || place.name == "." || place.name == "..") return std::nullopt;
  return place;
}

}  // namespace quillfen
