#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/native_handle.h"

namespace quillfen {

// Which file a name or a handle stands for: the same device and inode is the
// same file, whatever its path. Both numbers are kept whole at 64 bits on
// every system, so that no two files share an identity where the system's
// own types are narrower.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the open file `handle`, if it can be read.
std::optional<FileIdentity> IdentityOf(NativeHandle handle);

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

}  // namespace quillfen

// The one hash of an identity. Every bit of both numbers reaches the hash,
// also where size_t has 32 bits: two files that differ only in the high bits
// of a number do not fall together.
template <>
struct std::hash<quillfen::FileIdentity> {
  std::size_t operator()(const quillfen::FileIdentity& id) const noexcept {
    const std::uint64_t mixed = id.inode * 0x9E3779B97F4A7C15u ^ id.device;
    return static_cast<std::size_t>(mixed ^ (mixed >> 32));
  }
};
