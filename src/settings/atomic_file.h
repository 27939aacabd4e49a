#pragma once

#include <string>
#include <string_view>

namespace quillfen {

struct FileContents {
  enum class State { kMissing, kRead, kUnreadable };
  State state = State::kMissing;
  std::string bytes;  // the whole file when state is kRead
};

// Reads a whole regular file. A file that is absent (or whose folder is)
// is kMissing; anything else that cannot be read, including a folder or a
// device in its place, is kUnreadable.
FileContents ReadWholeFile(const std::string& path);

// Replaces the file's contents so that a crash leaves either the old or the
// new file, never a mix: a temporary file in the same folder is written,
// flushed to disk and renamed over the target, which keeps its permission
// bits (and, where allowed, its owner). A symbolic link is followed. An
// existing file that is not writable is left alone. Returns false on any
// failure, leaving no temporary file behind.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace quillfen
