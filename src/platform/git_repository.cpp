#include "platform/git_repository.h"

#include <dlfcn.h>
// Types and prototypes only: the library itself is loaded as a search first
// meets a repository, so that a run that meets none (most listings, every
// removal) never pays for loading it and the libraries it needs.
#include <git2.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quillfen {
namespace {

// The functions of libgit2 this file calls, found once in the library.
struct GitFunctions {
  decltype(&git_libgit2_init) init = nullptr;
  decltype(&git_libgit2_opts) opts = nullptr;
  decltype(&git_repository_open_ext) openExt = nullptr;
  decltype(&git_repository_is_bare) isBare = nullptr;
  decltype(&git_repository_index) index = nullptr;
  decltype(&git_repository_free) freeRepository = nullptr;
  decltype(&git_index_entrycount) entryCount = nullptr;
  decltype(&git_index_get_byindex) entryAt = nullptr;
  decltype(&git_index_free) freeIndex = nullptr;
  decltype(&git_ignore_path_is_ignored) isIgnored = nullptr;
};

template <class Function>
void Find(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  if (function == nullptr && missing.empty()) missing = name;
}

// Loads the library the program was built with, initialised once for the
// program's lifetime (libgit2 counts its initialisations; the handle is
// never closed). A repository another user owns is read as well (root
// cleaning a user's tree must see what it tracks): only its index and ignore
// rules are read, nothing of it is run. When the library cannot be loaded,
// every call throws what the loader said: a search that meets a repository
// then fails saying why, rather than guarding nothing that it tracks.
const GitFunctions& Git() {
  static const GitFunctions functions = [] {
    void* library = ::dlopen(QUILLFEN_LIBGIT2_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* why = ::dlerror();
      throw std::runtime_error(why != nullptr ? why : QUILLFEN_LIBGIT2_SONAME);
    }
    GitFunctions git;
    std::string missing;
    Find(library, "git_libgit2_init", git.init, missing);
    Find(library, "git_libgit2_opts", git.opts, missing);
    Find(library, "git_repository_open_ext", git.openExt, missing);
    Find(library, "git_repository_is_bare", git.isBare, missing);
    Find(library, "git_repository_index", git.index, missing);
    Find(library, "git_repository_free", git.freeRepository, missing);
    Find(library, "git_index_entrycount", git.entryCount, missing);
    Find(library, "git_index_get_byindex", git.entryAt, missing);
    Find(library, "git_index_free", git.freeIndex, missing);
    Find(library, "git_ignore_path_is_ignored", git.isIgnored, missing);
    if (!missing.empty()) throw std::runtime_error(QUILLFEN_LIBGIT2_SONAME ": " + missing);
    git.init();
    git.opts(GIT_OPT_SET_OWNER_VALIDATION, 0);
    return git;
  }();
  return functions;
}

}  // namespace

struct GitRepository::Native {
  git_repository* repository = nullptr;
  ~Native() {
    if (repository != nullptr) Git().freeRepository(repository);
  }
};

GitRepository::GitRepository(std::unique_ptr<Native> native, std::vector<std::string> tracked, bool indexRead)
    : native_(std::move(native)), tracked_(std::move(tracked)), indexRead_(indexRead) {}

GitRepository::~GitRepository() = default;

std::unique_ptr<GitRepository> GitRepository::Open(const std::string& workdir) {
  const GitFunctions& git = Git();
  auto native = std::make_unique<Native>();
  if (git.openExt(&native->repository, workdir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0) return nullptr;
  if (git.isBare(native->repository)) return nullptr;
  git_index* index = nullptr;
  if (git.index(&index, native->repository) != 0)
    return std::unique_ptr<GitRepository>(new GitRepository(std::move(native), {}, false));
  std::vector<std::string> tracked;
  const std::size_t count = git.entryCount(index);
  tracked.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (const git_index_entry* entry = git.entryAt(index, i)) tracked.emplace_back(entry->path);
  }
  git.freeIndex(index);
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
  return Git().isIgnored(&ignored, native_->repository, path.c_str()) == 0 && ignored == 1;
}

}  // namespace quillfen
