#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result_row.h"

namespace quillfen {

// Whether an entry named `name` marks the folder holding it as a project's
// root: a build file of an ecosystem the presets clean up after, or a `.git`.
bool IsProjectMarker(std::string_view name);

inline constexpr std::int64_t kNoActivity = INT64_MIN;

// What one worker of a search saw of the folders it read, for the idle
// filter: per folder, whether it holds a marker and the newest modification
// time of its own files (those no mask matched), and each row's own time.
// Files below a `.git/` count for nothing. One worker's only, so unguarded.
class ActivityNotes {
 public:
  explicit ActivityNotes(std::string_view startFolder) : startLength_(startFolder.size()) {}

  // `folder` is the full path of the folder being read, ending in '/'; a
  // worker reads one folder's entries in one go.
  void Marker(std::string_view folder);
  void File(std::string_view folder, std::int64_t modified);
  // A row's own time: a file's, a folder row's newest inside.
  void Row(const char* path, std::int64_t modified) { rows_.push_back({path, modified}); }

 private:
  friend class ActivityJudge;
  struct Folder {
    std::string path;
    bool marker = false;
    bool inGit = false;  // below a `.git/`
    std::int64_t newest = kNoActivity;
  };
  struct RowTime {
    const char* path;
    std::int64_t modified;
  };
  std::size_t startLength_;
  std::vector<Folder> folders_;
  std::vector<RowTime> rows_;

  Folder& At(std::string_view folder);
};

// Removes from `rows` each row whose project was active less than
// `idleDays` days before `now` (seconds since the epoch), and returns how
// many it removed. A row's project is the nearest folder at or below
// `startFolder` above the row that holds a marker; its activity is the
// newest time of the files it owns, a file belonging to the nearest
// project above it only (so a nested project's files are its own). A row
// without a project, or whose project owns no file, is judged by its own time.
std::uint64_t DropActiveRows(std::vector<ResultRow>& rows, std::span<const ActivityNotes* const> notes,
                             std::string_view startFolder, int idleDays, std::int64_t now);

}  // namespace quillfen
