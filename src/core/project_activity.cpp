#include "core/project_activity.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace quillfen {
namespace {

// The build files that make a folder a project's root, by exact name, and
// by the end of the name for those named after the project.
constexpr std::array<std::string_view, 18> kMarkerNames = {
    ".git",         "Cargo.toml",      "package.json",        "pyproject.toml", "setup.py",   "setup.cfg",
    "pom.xml",      "build.gradle",    "build.gradle.kts",    "settings.gradle", "settings.gradle.kts",
    "mix.exs",      "build.zig",       "CMakeLists.txt",      "stack.yaml",     "go.mod",     "composer.json",
    "Gemfile"};
constexpr std::array<std::string_view, 6> kMarkerEndings = {".csproj", ".fsproj", ".vbproj", ".cabal", ".sln", ".tex"};

// The folder holding `path` (a folder's ends in '/'), ending in '/'.
std::string_view Parent(std::string_view path) {
  if (path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace

bool IsProjectMarker(std::string_view name) {
  if (std::find(kMarkerNames.begin(), kMarkerNames.end(), name) != kMarkerNames.end()) return true;
  return std::any_of(kMarkerEndings.begin(), kMarkerEndings.end(),
                     [&](std::string_view end) { return name.size() > end.size() && name.ends_with(end); });
}

ActivityNotes::Folder& ActivityNotes::At(std::string_view folder) {
  if (!folders_.empty() && folders_.back().path == folder) return folders_.back();
  const std::string_view below = folder.substr(std::min(startLength_, folder.size()));
  const bool inGit = below.starts_with(".git/") || below.find("/.git/") != std::string_view::npos;
  return folders_.emplace_back(Folder{.path = std::string(folder), .inGit = inGit});
}

void ActivityNotes::Marker(std::string_view folder) {
  Folder& at = At(folder);
  at.marker = at.marker || !at.inGit;
}

void ActivityNotes::File(std::string_view folder, std::int64_t modified) {
  Folder& at = At(folder);
  if (!at.inGit) at.newest = std::max(at.newest, modified);
}

// Finds each folder's project and each project's activity from every
// worker's notes.
class ActivityJudge {
 public:
  ActivityJudge(std::span<const ActivityNotes* const> notes, std::string_view startFolder) : start_(startFolder) {
    for (const ActivityNotes* worker : notes) {
      for (const ActivityNotes::Folder& folder : worker->folders_) {
        Seen& seen = folders_[folder.path];
        seen.marker = seen.marker || folder.marker;
        seen.newest = std::max(seen.newest, folder.newest);
      }
      for (const ActivityNotes::RowTime& row : worker->rows_) own_[row.path] = row.modified;
    }
    for (const auto& [path, seen] : folders_) {
      if (seen.newest == kNoActivity) continue;
      if (Seen* project = ProjectOf(path)) project->activity = std::max(project->activity, seen.newest);
    }
  }

  // The time `row` is judged by.
  std::int64_t TimeOf(const ResultRow& row) {
    const Seen* project = ProjectOf(Parent(row.Path()));
    if (project != nullptr && project->activity != kNoActivity) return project->activity;
    const auto own = own_.find(row.path);
    return own == own_.end() ? kNoActivity : own->second;
  }

 private:
  struct Seen {
    bool marker = false;
    std::int64_t newest = kNoActivity;    // of its own files
    std::int64_t activity = kNoActivity;  // a project's: of every file it owns
  };
  std::string_view start_;
  std::unordered_map<std::string, Seen> folders_;
  std::unordered_map<const char*, std::int64_t> own_;
  std::string key_;

  // The nearest folder holding a marker at or above `folder`, not above the start.
  Seen* ProjectOf(std::string_view folder) {
    while (folder.size() >= start_.size()) {
      key_.assign(folder);
      const auto at = folders_.find(key_);
      if (at != folders_.end() && at->second.marker) return &at->second;
      if (folder.size() == start_.size()) break;
      folder = Parent(folder);
    }
    return nullptr;
  }
};

std::uint64_t DropActiveRows(std::vector<ResultRow>& rows, std::span<const ActivityNotes* const> notes,
                             std::string_view startFolder, int idleDays, std::int64_t now) {
  if (idleDays <= 0) return 0;
  ActivityJudge judge(notes, startFolder);
  const std::int64_t since = now - static_cast<std::int64_t>(idleDays) * 86400;
  const std::size_t before = rows.size();
  std::erase_if(rows, [&](const ResultRow& row) { return judge.TimeOf(row) > since; });
  return before - rows.size();
}

}  // namespace quillfen
