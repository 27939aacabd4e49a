#pragma once

#include <string>
#include <string_view>

#include "platform/file_handle.h"

namespace quillfen {

// A private file (only its owner may read it) written under a fresh name and
// then renamed over the file it replaces, its data flushed to the disk first:
// a crash leaves the old file or the whole new one, never a mix, and a
// failure leaves nothing of the fresh file. Used by one thread.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the fresh file when it never replaced anything.
  ~ReplacingFile();

  // Creates the fresh file `fresh`; nothing may be there, a link included.
  // 0 or an errno value.
  int Create(std::string fresh);
  // Appends `bytes`: 0 or an errno value, after which nothing more is to be
  // written.
  int Write(std::string_view bytes);
  // Flushes the data, closes the file and renames it over `path`: 0 or an
  // errno value.
  int Replace(const std::string& path);

 private:
  FileHandle file_;    // open from Create until Replace
  std::string fresh_;  // the fresh file's path while it exists under it
};

// Removes the file `path`: 0 once nothing is there (when nothing was, too),
// else an errno value.
int RemoveFileIfThere(const std::string& path);

}  // namespace quillfen
