#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result_list.h"
#include "core/result_row.h"

namespace quillfen::testing {

// A file as a test lists it: its path, size and (when a removal checks it) identity.
struct ListedFile {
  std::string path;
  std::uint64_t bytes = 0;
  FileIdentity identity{};
  std::int64_t modified = kUnknownModified;
};

// Rows in the given order, as a search would hand them over; a path ending
// in '/' is a folder row.
inline ResultRows MakeRows(const std::vector<ListedFile>& files) {
  ResultRows rows;
  rows.rows.reserve(files.size());
  for (const ListedFile& file : files) {
    rows.rows.push_back(
        StoreRow(rows.paths,
                 {.facts = {.bytes = file.bytes, .identity = file.identity, .modified = file.modified},
                  .folder = file.path.ends_with('/')},
                 file.path));
  }
  return rows;
}

// A list holding `files` in the given order, nothing selected.
inline void Fill(ResultList& list, const std::vector<ListedFile>& files) { list.Adopt(MakeRows(files)); }

// Selects the rows whose path is one of `paths`.
inline void SelectPaths(ResultList& list, const std::vector<std::string>& paths) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const std::string& path : paths) {
      if (list.Path(i) == path) list.SetSelectedRange(i, i + 1, true);
    }
  }
}

inline std::vector<std::string> Paths(const ResultList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.Path(i));
  return out;
}

inline std::vector<bool> Flags(const ResultList& list) {
  std::vector<bool> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list.Selected(i));
  return out;
}

}  // namespace quillfen::testing
