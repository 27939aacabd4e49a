#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillfen {

struct FileText {
  enum class State { kMissing, kRead, kUnreadable };
  State state = State::kMissing;
  std::string bytes;       // what was read when state is kRead
  bool truncated = false;  // the file is longer than the limit: bytes hold its first whole lines
};

// Reads a regular file, but never more than `limit` bytes of it: a longer
// file gives the whole lines within its first `limit` bytes (see
// WholeLinesWithin). A file that is
// absent (or whose folder is) is kMissing; anything else that cannot be
// read, a folder or a device in its place included, is kUnreadable.
FileText ReadFileBounded(const std::string& path, std::size_t limit);

}  // namespace quillfen
