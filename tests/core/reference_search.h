#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/built_in_masks.h"
#include "core/search_run.h"
#ifdef _WIN32
#include "platform/windows/wide_text.h"
#endif

namespace quillfen::testing {

using Rows = std::vector<std::pair<std::string, std::uint64_t>>;

// The reference's own rules, written as plainly as they are stated and
// sharing no code with the search's matcher and splitter, so that a fault in
// those shows as a difference rather than in both.

// The length of the character at name[i]: a well-formed UTF-8 sequence
// (shortest form, no surrogate, at most U+10FFFF), else one byte.
inline std::size_t ReferenceCharLength(std::string_view name, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // The lead byte's high bits give the length; its low bits start the code.
  std::size_t length = 0;
  if ((lead & 0xE0) == 0xC0) length = 2;
  if ((lead & 0xF0) == 0xE0) length = 3;
  if ((lead & 0xF8) == 0xF0) length = 4;
  if (length == 0) return 1;
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};  // below these, a shorter form exists
  char32_t code = lead & (0x7F >> length);
  if (i + length > name.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 1;
    code = code << 6 | (byte(k) & 0x3F);
  }
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 1;
  return length;
}

inline char ReferenceFold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A plain recursive glob: '*' any run of characters, '?' one character,
// other bytes themselves, ASCII letters without regard to case.
inline bool ReferenceGlob(std::string_view mask, std::string_view name) {
  if (mask.empty()) return name.empty();
  if (mask[0] == '*') {
    return ReferenceGlob(mask.substr(1), name) ||
           (!name.empty() && ReferenceGlob(mask, name.substr(ReferenceCharLength(name, 0))));
  }
  if (name.empty()) return false;
  if (mask[0] == '?') return ReferenceGlob(mask.substr(1), name.substr(ReferenceCharLength(name, 0)));
  return ReferenceFold(mask[0]) == ReferenceFold(name[0]) && ReferenceGlob(mask.substr(1), name.substr(1));
}

// The empty mask is "*.*"; a mask ending in ".*" also matches where the
// name has no dot at that point; a mask naming a folder matches nothing.
inline bool ReferenceMatches(std::string_view mask, std::string_view name) {
  if (mask.empty()) mask = "*.*";
  if (mask.find('/') != std::string_view::npos) return false;
  const bool dotStar = mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*";
  return ReferenceGlob(mask, name) || (dotStar && ReferenceGlob(mask.substr(0, mask.size() - 2), name));
}

// Cuts every leading and trailing byte of code 32 or less.
inline std::string ReferenceTrim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return std::string(text);
}

// The custom masks, untrimmed: with a ';', the pieces between the ';', CRs
// and LFs that no quote (single or double, to the same mark or the end)
// encloses, each without its leading spaces, the empty ones dropped;
// without one, the whole text.
inline std::vector<std::string> ReferenceCustomMasks(std::string_view text) {
  if (text.find(';') == std::string_view::npos) return {std::string(text)};
  std::vector<std::string> pieces(1);
  char quote = 0;
  for (const char c : text) {
    if (quote == 0 && (c == ';' || c == '\r' || c == '\n')) {
      pieces.emplace_back();
      continue;
    }
    if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else if (c == quote) {
      quote = 0;
    }
    pieces.back() += c;
  }
  std::vector<std::string> masks;
  for (std::string& piece : pieces) {
    piece.erase(0, piece.find_first_not_of(' '));
    if (!piece.empty()) masks.push_back(piece);
  }
  return masks;
}

// A custom mask's kind: one ending in '/' names folders by the name before
// it, with a leading '!' folders never entered; one with another '/' is a
// file mask, which matches nothing.
struct ReferenceMask {
  enum class Kind { kFile, kFolder, kNeverEntered } kind = Kind::kFile;
  std::string name;
};

inline ReferenceMask ReferenceMaskOf(const std::string& mask) {
  if (mask.empty() || mask.back() != '/') return {.kind = ReferenceMask::Kind::kFile, .name = mask};
  std::string name = mask.substr(0, mask.size() - 1);
  auto kind = ReferenceMask::Kind::kFolder;
  if (!name.empty() && name[0] == '!') {
    kind = ReferenceMask::Kind::kNeverEntered;
    name.erase(0, 1);
  }
  if (name.find('/') != std::string::npos) return {.kind = ReferenceMask::Kind::kFile, .name = mask};
  return {.kind = kind, .name = name};
}

// A folder's name against a folder mask's name: an empty one matches nothing.
inline bool ReferenceFolderMatches(const std::string& mask, const std::string& name) {
  return !mask.empty() && ReferenceMatches(mask, name);
}

// What every walk of a search shares: the folders it never enters, and the
// folders the folder masks list whole, which no walk searches inside.
struct ReferenceRules {
  std::vector<std::string> neverEntered;
  std::vector<std::string> listed;
  bool Skips(const std::string& name) const {
    for (const std::string& mask : neverEntered) {
      if (ReferenceFolderMatches(mask, name)) return true;
    }
    return false;
  }
  bool Lists(const std::string& name) const {
    for (const std::string& mask : listed) {
      if (ReferenceFolderMatches(mask, name)) return true;
    }
    return false;
  }
};

// The two questions the reference asks the system, asked as plainly: the
// names in a folder ("." and ".." among them, as readdir gives them), and
// what an entry is, itself and not what a link points to (lstat; on Windows
// a reparse point is opened as itself and is no folder).
inline std::vector<std::string> ReferenceNames(const std::string& folder) {
  std::vector<std::string> names;
#ifdef _WIN32
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(SystemPath(folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(Utf8FromWide(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
#else
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
#endif
  return names;
}

struct ReferenceEntry {
  bool exists = false, folder = false, regular = false;
  std::uint64_t size = 0, device = 0, inode = 0, links = 0;
};

inline ReferenceEntry ReferenceStat(const std::string& path) {
#ifdef _WIN32
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  const bool read = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!read) return {};
  const bool reparse = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !reparse;
  return {.exists = true,
          .folder = folder,
          .regular = !folder && !reparse,
          .size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
          .device = info.dwVolumeSerialNumber,
          .inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
          .links = info.nNumberOfLinks};
#else
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {.exists = true,
          .folder = S_ISDIR(st.st_mode),
          .regular = S_ISREG(st.st_mode),
          .size = static_cast<std::uint64_t>(st.st_size),
          .device = st.st_dev,
          .inode = st.st_ino,
          .links = st.st_nlink};
#endif
}

// What a folder holds, counted plainly: recursion, a file with several
// links once, nothing on another device entered.
struct ReferenceContents {
  std::uint64_t bytes = 0, files = 0, folders = 0;
  bool holdsMount = false;
};

inline void ReferenceCount(const std::string& folder, std::uint64_t device, std::vector<std::uint64_t>& linked,
                           ReferenceContents& contents) {
  for (const std::string& name : ReferenceNames(folder)) {
    if (name == "." || name == "..") continue;
    const ReferenceEntry entry = ReferenceStat(folder + name);
    if (!entry.exists) continue;
    if (entry.folder) {
      ++contents.folders;
      if (entry.device != device) {
        contents.holdsMount = true;
      } else {
        ReferenceCount(folder + name + "/", device, linked, contents);
      }
      continue;
    }
    ++contents.files;
    if (!entry.regular) continue;
    if (entry.links > 1) {
      if (std::find(linked.begin(), linked.end(), entry.inode) != linked.end()) continue;
      linked.push_back(entry.inode);
    }
    contents.bytes += entry.size;
  }
}

inline ReferenceContents ReferenceFolderContents(const std::string& folder) {
  ReferenceContents contents;
  const ReferenceEntry self = ReferenceStat(folder);
  if (!self.exists) return contents;
  std::vector<std::uint64_t> linked;
  ReferenceCount(folder, self.device, linked, contents);
  return contents;
}

// The search written plainly, one recursive walk per mask, each folder listed
// twice (its matching files, then its subfolders): an independent reference.
inline void ReferenceScan(const std::string& folder, const ReferenceMask& mask, bool recurse,
                          const ReferenceRules& rules, Rows& rows) {
  const std::vector<std::string> names = ReferenceNames(folder);
  auto isDir = [&](const std::string& name) { return ReferenceStat(folder + name).folder; };
  for (const std::string& name : names) {
    if (mask.kind != ReferenceMask::Kind::kFile || isDir(name) || !ReferenceMatches(mask.name, name)) continue;
    const ReferenceEntry entry = ReferenceStat(folder + name);
    if (entry.exists) rows.emplace_back(folder + name, entry.size);
  }
  for (const std::string& name : names) {
    if (name == "." || name == ".." || !isDir(name) || rules.Skips(name)) continue;
    if (rules.Lists(name)) {
      if (mask.kind == ReferenceMask::Kind::kFolder && ReferenceFolderMatches(mask.name, name))
        rows.emplace_back(folder + name + "/", ReferenceFolderContents(folder + name + "/").bytes);
      continue;
    }
    if (recurse) ReferenceScan(folder + name + "/", mask, true, rules, rows);
  }
}

inline void ReferenceScan(const std::string& folder, std::string_view mask, bool recurse, Rows& rows) {
  ReferenceScan(folder, {.kind = ReferenceMask::Kind::kFile, .name = std::string(mask)}, recurse, {}, rows);
}

struct Options {
  bool custom = false;
  std::string customText;
  std::array<bool, kBuiltInMasks.size()> ticked{};
  bool subdir = true;
};

inline Rows Reference(const std::string& folder, const Options& options) {
  Rows rows;
  std::vector<ReferenceMask> custom;
  ReferenceRules rules;
  if (options.custom) {
    for (const std::string& text : ReferenceCustomMasks(options.customText)) {
      custom.push_back(ReferenceMaskOf(ReferenceTrim(text)));
      if (custom.back().kind == ReferenceMask::Kind::kFolder) rules.listed.push_back(custom.back().name);
      if (custom.back().kind == ReferenceMask::Kind::kNeverEntered) rules.neverEntered.push_back(custom.back().name);
    }
  }
  for (const ReferenceMask& mask : custom) ReferenceScan(folder, mask, options.subdir, rules, rows);
  for (std::size_t k = 0; k < kBuiltInMasks.size(); ++k) {
    if (options.ticked[k])
      ReferenceScan(folder, {.kind = ReferenceMask::Kind::kFile, .name = std::string(kBuiltInMasks[k].mask)},
                    options.subdir, rules, rows);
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
  for (const ResultRow& row : outcome.rows.rows) rows.emplace_back(std::string(row.Path()), row.facts.bytes);
  return rows;
}

inline SearchOutcome RunWith(const std::string& folder, const Options& options, const WalkSettings& walk = {}) {
  SearchRequest request{.startFolder = folder, .custom = options.custom, .customText = options.customText};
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
