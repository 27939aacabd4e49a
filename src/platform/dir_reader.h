#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"
#include "platform/file_identity.h"

namespace quillfen {

// What an entry is, as its folder's listing tells: not every file system
// tells, and then it is kUnknown until the entry itself is looked at.
enum class EntryType : std::uint8_t { kUnknown, kFile, kFolder, kLink, kOther };

struct DirEntry {
  std::string_view name;  // raw bytes; name.data() is NUL-terminated
  EntryType type;         // as the file system reports it
  std::uint64_t inode;    // as the folder lists it
  // What the listing told of the entry beyond its name, where the system
  // tells it in the same call (Windows), for StatEntry(dir, entry); null
  // where it does not (Linux). Lives as long as the listing's entries.
  const void* listed = nullptr;
};

// Every entry of one directory, read with getdents64. The buffer is kept
// between reads so that each thread of a walk reuses one.
class DirListing {
 public:
  // Replaces the listing with the entries of `dir`. On a read error the
  // entries read so far are kept and the errno value is returned; 0 otherwise.
  int Read(NativeHandle dir);

  class Iterator {
   public:
    Iterator(const char* at) : at_(at) {}
    DirEntry operator*() const;
    Iterator& operator++();
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const char* at_;
  };
  Iterator begin() const { return Iterator(buffer_.data()); }
  Iterator end() const { return Iterator(buffer_.data() + used_); }

 private:
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// Whether the entry is a directory (not a link to one).
bool IsDirectory(NativeHandle dir, const DirEntry& entry);

// Size, identity and stamp of the entry itself (a link's own), if it still
// exists, read in one statx call.
struct EntryStat {
  std::uint64_t bytes;
  FileIdentity identity;
  ListedStamp stamp;        // its birth time, else its change time
  bool regular = false;     // a regular file, not a link, device or pipe
  std::uint64_t links = 1;  // its hard links
  // Its modification time, seconds since 1970.
  std::int64_t modified = 0;
  // What it takes on disk: its allocated blocks in bytes (a sparse file's
  // are fewer than its size, a folder of small files' more). Its size where
  // the file system does not tell.
  std::uint64_t diskBytes = 0;
};
std::optional<EntryStat> StatEntry(NativeHandle dir, const char* name);
// The same for an entry of a listing of `dir`: from what the listing told,
// as it was when listed, where it told it (no call at all; a removal checks
// the file again), else as above. Known limit on Windows: a listing tells
// no hard links, so `links` is 1.
std::optional<EntryStat> StatEntry(NativeHandle dir, const DirEntry& entry);

// The modification time (seconds since 1970) of the open file `handle`, if
// it can be read.
std::optional<std::int64_t> ModifiedTimeOf(NativeHandle handle);

}  // namespace quillfen
