#include "platform/git_repository.h"

#include <utility>

// The Windows build carries no Git library: no index is read, so every
// repository opens knowing nothing of what it tracks (IndexRead false), and
// its rows are guarded for that. Nor are ignore rules read: nothing is known
// ignored.

namespace quillfen {

struct GitRepository::Native {};

GitRepository::GitRepository(std::unique_ptr<Native> native, std::vector<std::string> tracked, bool indexRead)
    : native_(std::move(native)), tracked_(std::move(tracked)), indexRead_(indexRead) {}

GitRepository::~GitRepository() = default;

std::unique_ptr<GitRepository> GitRepository::Open(const std::string& /*workdir*/) {
  return std::unique_ptr<GitRepository>(new GitRepository(nullptr, {}, false));
}

bool GitRepository::Tracked(std::string_view /*relative*/, bool /*folder*/) const { return false; }

bool GitRepository::Ignored(std::string_view /*relative*/, bool /*folder*/) const { return false; }

}  // namespace quillfen
