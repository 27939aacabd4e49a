#include "core/row_guards.h"

#include <unordered_set>

namespace quillfen {
namespace {

// Whether a folder holding `path` (not the row's own folder, for a folder
// row), from the start folder down, is one of `keep`.
bool UnderKeep(std::string_view path, std::size_t startLength, const std::unordered_set<std::string_view>& keep) {
  const std::size_t end = path.ends_with('/') ? path.size() - 1 : path.size();
  for (std::size_t slash = startLength - 1; slash < end; slash = path.find('/', slash + 1)) {
    if (slash == std::string_view::npos) break;
    if (keep.contains(path.substr(0, slash + 1))) return true;
  }
  return false;
}

}  // namespace

GuardTable GuardRows(std::vector<ResultRow>& rows, const FolderTable& folders, const GuardSigns& signs,
                     GitRepositories& git) {
  GuardTable guards;
  if (rows.empty()) return guards;
  const bool keepAbove = HeldAtOrAbove(signs.startFolder, kKeepFileName);
  const std::unordered_set<std::string_view> keep(signs.keepFolders.begin(), signs.keepFolders.end());
  // Without a repository at or above the start folder and no `.git` met
  // below it, no row can be tracked: Git is never asked.
  const bool gitUsed = !signs.complete || signs.gitSeen || git.Find(signs.startFolder).repository != nullptr;
  // Rows of one folder tend to come together: its repository, and after a
  // stop whether it is kept, are looked up once for them.
  std::string_view lastFolder;
  GitPlace lastPlace;
  bool lastKept = false;
  for (ResultRow& row : rows) {
    const std::string_view path = row.Path();
    Guard guard = Guard::None;
    if (row.folder) {
      if (const FolderContents* contents = folders.Find(row.path)) {
        if (contents->holdsGit) {
          guard = Guard::OwnGit;
        } else if (contents->holdsKeep) {
          guard = Guard::KeepFile;
        }
      }
    }
    // Only then is the path read: a million rows' paths are not in cache.
    if (gitUsed || !signs.complete) {
      const std::size_t end = row.folder ? path.size() - 1 : path.size();
      const std::string_view folder = path.substr(0, path.rfind('/', end - 1) + 1);
      if (folder != lastFolder) {
        lastFolder = folder;
        if (gitUsed) lastPlace = git.Find(folder);
        if (!signs.complete) lastKept = HeldAtOrAbove(folder, kKeepFileName);
      }
    }
    if (guard == Guard::None &&
        (keepAbove || lastKept || (!keep.empty() && UnderKeep(path, signs.startFolder.size(), keep))))
      guard = Guard::KeepFile;
    if (guard == Guard::None && gitUsed && lastPlace.repository != nullptr) {
      if (!lastPlace.repository->IndexRead()) {
        guard = Guard::IndexUnread;
      } else if (lastPlace.repository->Tracked(path.substr(lastPlace.rootLength), row.folder)) {
        guard = row.folder ? Guard::HoldsTracked : Guard::Tracked;
      }
    }
    if (guard == Guard::None) continue;
    row.guarded = 1;
    guards.Add(row.path, guard);
  }
  guards.Seal();
  return guards;
}

void NoteGitIgnored(const std::vector<ResultRow>& rows, FolderTable& folders,
                    const std::function<bool(std::string_view path, bool folder)>& ignored) {
  for (const ResultRow& row : rows) {
    if (!row.folder) continue;
    const FolderContents* contents = folders.Find(row.path);
    if (contents == nullptr || contents->evidence.gitIgnored || !ignored(row.Path(), true)) continue;
    folders.NoteGitIgnored(row.path);
  }
}

}  // namespace quillfen
