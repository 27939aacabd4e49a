#pragma once

#include <cstdint>

#include "platform/file_identity.h"
#include "platform/native_handle.h"

namespace quillfen {

// What Windows tells of one open file, in the forms the rest of the program
// keeps: the one place where a file's identity and stamp are made, so that
// the walk, the removal and the undo compare the same numbers.
//
// Identity: the device is the volume's serial number, the inode its 128-bit
// file ID folded to 64 bits (FoldedFileId). Stamp: the creation time, which
// a rename or a move into the recycle bin keeps, as a birth time.
struct FileFacts {
  FileIdentity identity;
  ListedStamp stamp;
  std::int64_t creationTicks = 0;  // 100 ns since 1601, as Windows keeps it
  std::uint64_t bytes = 0;         // the data's end
  std::uint64_t diskBytes = 0;     // what is allocated for it
  std::uint64_t links = 1;         // its hard links
  std::int64_t modified = 0;       // its last write, seconds since 1970
  std::uint32_t attributes = 0;    // FILE_ATTRIBUTE_*

  bool folder() const { return (attributes & 0x10) != 0; }        // FILE_ATTRIBUTE_DIRECTORY
  bool reparsePoint() const { return (attributes & 0x400) != 0; }  // FILE_ATTRIBUTE_REPARSE_POINT
};

// Reads the facts of the open file `handle` (opened with at least
// FILE_READ_ATTRIBUTES). Returns 0 or an errno value.
int ReadFileFacts(NativeHandle handle, FileFacts& facts);

// The file ID's 128 bits as the identity's 64: exactly its low half where
// the high half is zero (NTFS, FAT: every ID there fits), else the low half
// mixed with the high one. Known limit: on ReFS two files whose IDs differ
// only so that the mix falls together would share an identity; the stamp
// still tells them apart.
std::uint64_t FoldedFileId(std::uint64_t low, std::uint64_t high);

// A creation time of Windows (100 ns ticks since 1601) as a birth stamp.
ListedStamp StampOfCreation(std::int64_t ticks);
// The same time as seconds and nanoseconds since 1970.
FileStamp FileStampOfCreation(std::int64_t ticks, std::uint64_t size);
// A Windows time (100 ns ticks since 1601) as whole seconds since 1970.
std::int64_t UnixSecondsOf(std::int64_t ticks);

}  // namespace quillfen
