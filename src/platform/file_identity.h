#pragma once

#include <climits>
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

// The stamp a search records for each listed item, in the 8 bytes a row can
// spare: its birth time (or, where the file system keeps none, its change
// time) as nanoseconds since 1970, doubled, plus one for a birth time. That
// covers the years 1824 to 2116; a time beyond them is held at the edge,
// which only the system's clock can give. kNone, the value of a stamp never
// read, is no time at all.
struct ListedStamp {
  static constexpr std::int64_t kNone = INT64_MIN;
  std::int64_t encoded = kNone;

  static ListedStamp Of(FileStamp::Time time, std::int64_t seconds, std::uint32_t nanoseconds) {
    constexpr std::int64_t kLimit = (std::int64_t{1} << 62) - 1;  // in nanoseconds, either way
    constexpr std::int64_t kSecondsLimit = kLimit / 1'000'000'000 - 1;
    const std::int64_t clamped = seconds < -kSecondsLimit  ? -kSecondsLimit
                                 : seconds > kSecondsLimit ? kSecondsLimit
                                                           : seconds;
    const std::int64_t ns = clamped * 1'000'000'000 + static_cast<std::int64_t>(nanoseconds % 1'000'000'000);
    return {.encoded = ns * 2 + (time == FileStamp::Time::kBirth ? 1 : 0)};
  }
  static ListedStamp Of(const FileStamp& stamp) { return Of(stamp.time, stamp.seconds, stamp.nanoseconds); }

  bool known() const { return encoded != kNone; }
  // A birth time survives a rename; a change time does not, so a change
  // stamp is compared only before the first step we take with the item.
  bool birth() const { return known() && (encoded & 1) != 0; }
  bool operator==(const ListedStamp&) const = default;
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
