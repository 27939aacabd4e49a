/*
 * Reads a whole folder into one buffer with getdents64 and walks the records in place, and looks
 * at single entries with statx. The names handed out point into that buffer, so the next Read of
 * the same listing invalidates them. A type comes from the listing where the file system gives
 * one; otherwise IsDirectory asks for it.
 */
#include "platform/dir_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillfen {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// getdents64 records: struct dirent64 cut to each record's d_reclen.
const struct dirent64* Record(const char* at) { return reinterpret_cast<const struct dirent64*>(at); }

EntryType TypeOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryType::kFile;
    case DT_DIR:
      return EntryType::kFolder;
    case DT_LNK:
      return EntryType::kLink;
    case DT_UNKNOWN:
      return EntryType::kUnknown;
    default:
      return EntryType::kOther;
  }
}

}  // namespace

int DirListing::Read(NativeHandle dir) {
  used_ = 0;
  for (;;) {
    // Leaves at least 64 KiB free for each call, as getdents64 fails when the next record does not
    // fit. An empty buffer becomes 128 KiB; once 70 KiB are used, the 58 KiB left are too few and
    // it grows to 198 KiB. Growing may move the records, so iterators hold only after Read
    // returns.
    if (buffer_.size() - used_ < kReadChunk) buffer_.resize(used_ + 2 * kReadChunk);
    const ssize_t n = ::getdents64(dir, buffer_.data() + used_, buffer_.size() - used_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Only 0 marks the end of the folder; a call that fills less than the room given does not.
    if (n == 0) return 0;
    used_ += static_cast<std::size_t>(n);
  }
}

// "." and ".." come through like other entries, so callers skip them themselves.
DirEntry DirListing::Iterator::operator*() const {
  const struct dirent64* record = Record(at_);
  return {.name = std::string_view(record->d_name), .type = TypeOf(record->d_type), .inode = record->d_ino};
}

DirListing::Iterator& DirListing::Iterator::operator++() {
  at_ += Record(at_)->d_reclen;
  return *this;
}

// An entry that cannot be looked at, gone since the listing for one, counts as no directory.
bool IsDirectory(NativeHandle dir, const DirEntry& entry) {
  if (entry.type != EntryType::kUnknown) return entry.type == EntryType::kFolder;
  struct stat st;
  return ::fstatat(dir, entry.name.data(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

std::optional<EntryStat> StatEntry(NativeHandle dir, const char* name) {
  // What the removal compares (ReadStampedFile) read the same way: the
  // entry's own, never synced with a server first.
  constexpr unsigned int kNeeded = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_NLINK | STATX_CTIME | STATX_MTIME;
  struct statx sx;
  // statx can succeed and still leave a field out, so the mask is checked as well. Birth time and
  // blocks are asked for but may be missing, each having a fallback below.
  if (::statx(dir, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, kNeeded | STATX_BTIME | STATX_BLOCKS, &sx) != 0 ||
      (sx.stx_mask & kNeeded) != kNeeded) {
    return std::nullopt;
  }
  // The kind of time goes into the stamp with its value, because a rename changes the change time
  // but not the birth time.
  const bool born = (sx.stx_mask & STATX_BTIME) != 0;
  const struct statx_timestamp& time = born ? sx.stx_btime : sx.stx_ctime;
  return EntryStat{
      .bytes = sx.stx_size,
      .identity = {.device = makedev(sx.stx_dev_major, sx.stx_dev_minor), .inode = sx.stx_ino},
      .stamp = ListedStamp::Of(born ? FileStamp::Time::kBirth : FileStamp::Time::kChange, time.tv_sec, time.tv_nsec),
      .regular = S_ISREG(sx.stx_mode),
      .links = sx.stx_nlink,
      .modified = sx.stx_mtime.tv_sec,
      // The kernel counts blocks of 512 bytes, whatever the file system's own.
      .diskBytes = (sx.stx_mask & STATX_BLOCKS) != 0 ? sx.stx_blocks * 512 : sx.stx_size};
}

std::optional<EntryStat> StatEntry(NativeHandle dir, const DirEntry& entry) { return StatEntry(dir, entry.name.data()); }

std::optional<std::int64_t> ModifiedTimeOf(NativeHandle handle) {
  struct statx sx;
  // The empty path with AT_EMPTY_PATH makes statx look at the open file itself, whatever its name
  // is by now.
  if (::statx(handle, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MTIME, &sx) != 0 ||
      (sx.stx_mask & STATX_MTIME) == 0)
    return std::nullopt;
  return sx.stx_mtime.tv_sec;
}

}  // namespace quillfen
