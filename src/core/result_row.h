#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/folder_table.h"
#include "core/path_store.h"
#include "platform/file_identity.h"

namespace quillfen {

// One found file or folder (a path ending in '/', whose counts the list's
// FolderTable holds): its full path (raw bytes held by a PathStore), its byte
// count and its identity, which removal checks before it acts. Kept small:
// a million rows are sorted by moving these.
struct ResultRow {
  const char* path;
  std::uint64_t bytes;
  FileIdentity identity;
  std::uint32_t length;
  std::uint32_t nameRank : 31;  // place in path order, while the owner says ranks are valid
  // A folder row (its path ends in '/'): marked in the row so that totals
  // count folders without reading paths.
  std::uint32_t folder : 1 = 0;

  std::string_view Path() const { return {path, length}; }
};
static_assert(sizeof(ResultRow) <= 40);
// How many rows nameRank can number.
inline constexpr std::size_t kRankLimit = std::size_t{1} << 31;

// Rows with the store their paths point into: what a search hands over.
struct ResultRows {
  PathStore paths;
  std::vector<ResultRow> rows;
  bool ranked = false;  // sorted by path at some point, with nameRank set
  FolderTable folders;  // what the folder rows hold, sealed
};

}  // namespace quillfen
