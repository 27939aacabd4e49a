#include "platform/git_repository.h"

#include <git2.h>

#include <algorithm>
#include <utility>

namespace quillfen {

struct GitRepository::Native {
  git_repository* repository = nullptr;
  ~Native() { git_repository_free(repository); }
};

namespace {

// libgit2 counts its initialisations; the program keeps one for its
// lifetime. A repository another user owns is read as well (root cleaning a
// user's tree must see what it tracks): only its index and ignore rules are
// read, nothing of it is run.
void InitOnce() {
  static const int once = [] {
    const int count = git_libgit2_init();
    git_libgit2_opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
    return count;
  }();
  (void)once;
}

}  // namespace

GitRepository::GitRepository(std::unique_ptr<Native> native, std::vector<std::string> tracked, bool indexRead)
    : native_(std::move(native)), tracked_(std::move(tracked)), indexRead_(indexRead) {}

GitRepository::~GitRepository() = default;

std::unique_ptr<GitRepository> GitRepository::Open(const std::string& workdir) {
  InitOnce();
  auto native = std::make_unique<Native>();
  if (git_repository_open_ext(&native->repository, workdir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0)
    return nullptr;
  if (git_repository_is_bare(native->repository)) return nullptr;
  git_index* index = nullptr;
  if (git_repository_index(&index, native->repository) != 0)
    return std::unique_ptr<GitRepository>(new GitRepository(std::move(native), {}, false));
  std::vector<std::string> tracked;
  const std::size_t count = git_index_entrycount(index);
  tracked.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (const git_index_entry* entry = git_index_get_byindex(index, i)) tracked.emplace_back(entry->path);
  }
  git_index_free(index);
  std::sort(tracked.begin(), tracked.end());
  tracked.erase(std::unique(tracked.begin(), tracked.end()), tracked.end());  // conflict stages share a path
  return std::unique_ptr<GitRepository>(new GitRepository(std::move(native), std::move(tracked), true));
}

bool GitRepository::Tracked(std::string_view relative, bool folder) const {
  if (!folder) return std::binary_search(tracked_.begin(), tracked_.end(), relative);
  // Every path below the folder starts with its path, slash included, and
  // sorts at or after it.
  const auto at = std::lower_bound(tracked_.begin(), tracked_.end(), relative);
  return at != tracked_.end() && std::string_view(*at).starts_with(relative);
}

bool GitRepository::Ignored(std::string_view relative, bool folder) const {
  std::string path(relative);
  if (folder && !path.ends_with('/')) path += '/';
  int ignored = 0;
  const std::lock_guard<std::mutex> hold(mutex_);
  return git_ignore_path_is_ignored(&ignored, native_->repository, path.c_str()) == 0 && ignored == 1;
}

}  // namespace quillfen
