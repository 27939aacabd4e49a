#include "platform/git_repositories.h"

#include <cassert>
#include <vector>

#include "platform/path_exists.h"

namespace quillfen {
namespace {

// The folder above `folder` (both ending in '/'); empty above the root.
std::string_view Parent(std::string_view folder) {
  if (folder.size() <= 1) return {};
  const std::size_t slash = folder.rfind('/', folder.size() - 2);
  return slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash + 1);
}

}  // namespace

bool HeldAtOrAbove(std::string_view folder, std::string_view name) {
  for (; !folder.empty(); folder = Parent(folder)) {
    std::string path(folder);
    path.append(name);
    if (PathExists(path)) return true;
  }
  return false;
}

GitPlace GitRepositories::Find(std::string_view folder) {
  const std::unique_lock<std::mutex> held(mutex_);
  return FindLocked(std::string(folder), held);
}

GitPlace GitRepositories::FindFor(std::string_view path) {
  const std::string_view folder = path.ends_with('/') ? Parent(path) : path.substr(0, path.rfind('/') + 1);
  return Find(folder);
}

GitPlace GitRepositories::FindLocked(const std::string& folder, const std::unique_lock<std::mutex>& held) {
  assert(held.owns_lock() && held.mutex() == &mutex_);
  static_cast<void>(held);
  // Up from the folder to the first one known or holding a `.git` (a loop,
  // not a recursion: a tree may be 30 000 folders deep), then every folder
  // passed learns the answer.
  std::vector<std::string_view> passed;
  GitPlace place;
  for (std::string_view at = folder; !at.empty(); at = Parent(at)) {
    if (const auto known = places_.find(at); known != places_.end()) {
      place = known->second;
      break;
    }
    passed.push_back(at);
    std::string marker(at);
    marker += ".git";
    if (PathExists(marker)) {
      auto& repository = opened_[std::string(at)];
      if (!repository) repository = GitRepository::Open(std::string(at));
      // A `.git` that is no repository guards nothing and hides nothing
      // above it: Git itself stops at the nearest. A repository whose index
      // cannot be read guards all it holds (GitRepository::IndexRead).
      place = {.repository = repository.get(), .rootLength = at.size()};
      break;
    }
  }
  for (const std::string_view at : passed) places_.emplace(std::string(at), place);
  return place;
}

std::function<bool(std::string_view path, bool folder)> IgnoredByGit(GitRepositories& repositories) {
  return [&repositories](std::string_view path, bool folder) {
    const GitPlace place = repositories.FindFor(path);
    return place.repository != nullptr && place.repository->Ignored(path.substr(place.rootLength), folder);
  };
}

}  // namespace quillfen
