#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quillfen {

// What the files of a row's block share, kept once per block rather than in
// every row: the device and the high half of the inode number (zero on most
// file systems, a few values on the rest).
struct PathVolume {
  std::uint64_t device = 0;
  std::uint64_t inodeHigh = 0;
  bool operator==(const PathVolume&) const = default;
};

// Path bytes kept at fixed addresses: bytes are only ever added, in blocks
// that never move, so rows can point straight at them from any thread and a
// search can hand its paths to the list without copying them.
//
// A row's path (AddRecorded) carries what its row leaves out, found from the
// pointer alone, whichever store holds it now: its length (before the bytes,
// one byte below 128), the index of its volume in its block's table (a byte),
// and room its row asked for before that. Blocks are aligned to their
// nominal size, so that a path's first byte names its block's header.
class PathStore {
 public:
  PathStore() = default;
  PathStore(PathStore&&) noexcept = default;
  PathStore& operator=(PathStore&&) noexcept = default;
  PathStore(const PathStore&) = delete;
  PathStore& operator=(const PathStore&) = delete;

  // Copies `first` followed by `second` into the store; the result stays
  // valid until Clear() or destruction.
  std::string_view Add(std::string_view first, std::string_view second = {});

  // The same for a row's path, recorded as above with `reserve` zeroed bytes
  // before it (Reserved() finds them): returns its first byte.
  const char* AddRecorded(std::string_view first, std::string_view second, const PathVolume& volume,
                          std::size_t reserve);
  // What AddRecorded kept of the path starting at `path`.
  static std::size_t RecordedLength(const char* path) {
    const auto last = static_cast<unsigned char>(path[-1]);
    return last < 0x80 ? last : LongLength(path);  // most paths: one byte
  }
  static PathVolume RecordedVolume(const char* path);
  // The `reserve` bytes before a recorded path, writable by whoever owns it.
  static char* Reserved(const char* path, std::size_t reserve);

  // Takes over every block of `other`, which is left empty.
  void Adopt(PathStore&& other);

  void Clear();
  std::size_t HeldBytes() const { return held_; }

 private:
  static std::size_t LongLength(const char* path);
  struct Free {
    void operator()(char* block) const;
  };
  struct Block {
    std::unique_ptr<char[], Free> bytes;
    std::size_t size;
  };
  // Whether the last block has room for `length` bytes and, when
  // `newVolume`, one more volume entry at its end.
  bool Fits(std::size_t length, bool newVolume) const;
  // A new last block with room for `length` bytes and a volume.
  void StartBlock(std::size_t length);
  std::size_t FreeBytes() const;
  // The index of `volume` in the last block's table, if it is there.
  int FindVolume(const PathVolume& volume) const;

  std::vector<Block> blocks_;
  std::size_t used_ = 0;  // of the last block, from its start (its header included)
  std::size_t held_ = 0;
  int lastVolume_ = -1;   // the index AddRecorded used last in the last block
};

}  // namespace quillfen
