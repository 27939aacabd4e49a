#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

struct statx;

namespace quillfen {

// Which file a name or a handle stands for: the same device and inode is the
// same file, whatever its path.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the open file `fd`, if it can be read.
std::optional<FileIdentity> IdentityOf(int fd);

// What a file that waits for an undo shows beyond its identity, and what a
// new file given the same inode number once ours is gone (ext4 hands the
// numbers out again) cannot fake: its birth time where the file system keeps
// one, else its change time, and its size. A change time is only worth
// recording after the last step we take with the file, since a rename sets it.
struct FileStamp {
  enum class Time : std::uint8_t { kBirth, kChange };
  Time time = Time::kChange;
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  std::uint64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

// One entry as a single statx call saw it.
struct StampedFile {
  FileIdentity identity;
  FileStamp stamp;
  bool folder = false;
};

// The statx call ReadStampedFile makes; tests pass one that hides the birth
// time or shifts a time, to stand for a file system without birth times or a
// reused inode.
using StatxCall = int (*)(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer);

// Reads the entry `name` of `folder` without following a link. Returns 0 or
// an errno value (ENODATA when the file system did not give its type, inode,
// size and change time). `call`: the statx call to make, the system's when null.
int ReadStampedFile(int folder, const char* name, StampedFile& file, StatxCall call = nullptr);

}  // namespace quillfen
