#include "platform/directory_sizes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>

#include "platform/file_handle.h"
#include "platform/journal_format.h"
#include "platform/journal_line.h"
#include "platform/trash_info_format.h"
#include "platform/write_all.h"

namespace quillfen {
namespace {

constexpr const char* kName = "directorysizes";

// The file's text; empty when there is none, nothing when it cannot be read
// whole (or is too large to be a cache worth keeping).
std::optional<std::string> ReadSizes(int trash, int& error) {
  const FileHandle file = FileHandle::Adopt(::openat(trash, kName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.ok()) {
    error = errno;
    // A missing file counts as an empty cache, so the first add creates it. `error` is set here
    // too, but the callers look at it only when no text comes back.
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) {
    error = errno;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMostDirectorySizesBytes) {
    error = EFBIG;
    return std::nullopt;
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return std::nullopt;
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    // The file may have grown since fstat, so the limit is checked again on what was really read.
    if (text.size() > kMostDirectorySizesBytes) {
      error = EFBIG;
      return std::nullopt;
    }
  }
}

// `text` without the lines whose name field is `escaped`, each line ending in '\n'.
std::string Without(std::string_view text, std::string_view escaped, bool& found) {
  std::string kept;
  kept.reserve(text.size());
  found = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without '\n' takes all the remaining text, which ends the loop; if kept, it is
    // written back with one.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::vector<std::string_view> fields = JournalFields(line);
    // Only a line of exactly three fields can match; one that splits otherwise is kept, whatever
    // name it holds.
    if (fields.size() == 3 && fields[2] == escaped) {
      found = true;
      continue;
    }
    if (line.empty()) continue;
    kept += line;
    kept += '\n';
  }
  return kept;
}

// Puts `text` in place of the file: written to a name of our own in the
// trash directory, then renamed over it.
int Replace(int trash, const std::string& text) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string fresh = std::string(kName) + ".quillfen-" + PassText(random());
  // O_EXCL makes a name clash fail with EEXIST instead of overwriting, and this early return
  // leaves the other file alone. The new file lies in the same directory as the old one, so the
  // rename can swap it in as one step.
  const int fd = ::openat(trash, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = WriteAll(fd, text) ? 0 : errno;
  // A write error may show up only at close, so it counts as a failure, unless an earlier error is
  // already held.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::renameat(trash, fresh.c_str(), trash, kName) != 0) error = errno;
  if (error != 0) ::unlinkat(trash, fresh.c_str(), 0);
  return error;
}

}  // namespace

int AddDirectorySize(int trash, std::string_view trashName, std::uint64_t bytes, std::time_t infoTime) {
  int error = 0;
  const std::optional<std::string> text = ReadSizes(trash, error);
  if (!text) return error;
  const std::string escaped = EscapedPath(trashName);
  bool found = false;
  std::string sizes = Without(*text, escaped, found);
  // "SIZE MTIME NAME", the name percent-encoded as in the info file.
  JournalLine(sizes).Number(bytes).Number(static_cast<std::int64_t>(infoTime)).Word(escaped).End();
  return Replace(trash, sizes);
}

int DropDirectorySize(int trash, std::string_view trashName) {
  int error = 0;
  const std::optional<std::string> text = ReadSizes(trash, error);
  if (!text) return error;
  bool found = false;
  const std::string sizes = Without(*text, EscapedPath(trashName), found);
  // Without a matching line nothing is written, so a missing file is not created just to drop
  // something from it.
  return found ? Replace(trash, sizes) : 0;
}

}  // namespace quillfen
