#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/built_in_masks.h"
#include "core/custom_mask_list.h"
#include "core/row_order.h"
#include "core/search_run.h"
#include "platform/wildcard_mask.h"
#include "text/blank_trim.h"

namespace quillfen::testing {

using Rows = std::vector<std::pair<std::string, std::uint64_t>>;

// The search written plainly, one recursive walk per mask, each folder listed
// twice (its matching files, then its subfolders): an independent reference.
inline void ReferenceScan(const std::string& folder, std::string_view mask, bool recurse, Rows& rows) {
  auto list = [&](auto&& each) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) each(std::string(entry->d_name));
    ::closedir(dir);
  };
  auto isDir = [&](const std::string& name) {
    struct stat st;
    return ::lstat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  list([&](const std::string& name) {
    struct stat st;
    if (isDir(name) || !WildcardMask(mask).Matches(name) || ::lstat((folder + name).c_str(), &st) != 0) return;
    rows.emplace_back(folder + name, st.st_size);
  });
  if (!recurse) return;
  list([&](const std::string& name) {
    if (name != "." && name != ".." && isDir(name)) ReferenceScan(folder + name + "/", mask, true, rows);
  });
}

struct Options {
  bool custom = false;
  std::string customText;
  std::array<bool, kBuiltInMasks.size()> ticked{};
  bool subdir = true;
};

inline Rows Reference(const std::string& folder, const Options& options) {
  Rows rows;
  if (options.custom) {
    if (options.customText.find(';') != std::string::npos) {
      for (const std::string& item : SplitCustomTypes(options.customText)) {
        ReferenceScan(folder, TrimControlsAndSpaces(item), options.subdir, rows);
      }
    } else {
      ReferenceScan(folder, TrimControlsAndSpaces(options.customText), options.subdir, rows);
    }
  }
  for (std::size_t k = 0; k < kBuiltInMasks.size(); ++k) {
    if (options.ticked[k]) ReferenceScan(folder, kBuiltInMasks[k].mask, options.subdir, rows);
  }
  return rows;
}

// Rows in one total order, so that lists equal up to the order of equal keys compare equal.
inline Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

inline void Mirror(const Options& options, LiveSearchOptions& live) {
  for (std::size_t k = 0; k < kBuiltInMasks.size(); ++k) live.builtInTicked[k] = options.ticked[k];
  live.subfolders = options.subdir;
}

inline Rows RowsOf(const SearchOutcome& outcome) {
  Rows rows;
  for (const ResultRow& row : outcome.rows.rows) rows.emplace_back(std::string(row.Path()), row.bytes);
  return rows;
}

inline SearchOutcome RunWith(const std::string& folder, const Options& options, const WalkSettings& walk = {}) {
  SearchRequest request{folder, options.custom, options.customText};
  LiveSearchOptions live;
  Mirror(options, live);
  const std::atomic<bool> never{false};
  return RunSearch(request, live, never, never, {}, walk);
}

// One mask alone, as a search with only the custom box ticked.
inline Rows Scan(const std::string& folder, std::string_view mask, bool recurse, const WalkSettings& walk = {}) {
  Options options;
  options.custom = true;
  options.customText = std::string(mask);
  options.subdir = recurse;
  return RowsOf(RunWith(folder, options, walk));
}

}  // namespace quillfen::testing
