/*
 * Turns what the system reports of an open file into an identity, a stamp, sizes and Unix times.
 * ReadFileFacts makes its queries on one handle and passes the raw values through the small
 * converters, which the folder listing also applies to its own records. Both routes must keep
 * using the same converters, or one file would compare as two.
 */
#include "platform/windows/file_facts.h"

#include <windows.h>

#include <cstring>

#include "platform/windows/system_error.h"

namespace quillfen {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

struct SplitTime {
  std::int64_t seconds;
  std::uint32_t nanoseconds;
};

SplitTime Split(std::int64_t ticks) {
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t rest = ticks % kTicksPerSecond;
  // Division truncates toward zero, so -1 tick gives 0 seconds and rest -1; the borrow makes that
  // -1 second and 9,999,999 ticks, keeping nanoseconds within 0 to 999,999,900.
  if (rest < 0) {  // a time before 1601: rounded down, as seconds since 1970 are
    rest += kTicksPerSecond;
    --seconds;
  }
  return {.seconds = seconds - kSecondsFrom1601To1970, .nanoseconds = static_cast<std::uint32_t>(rest * 100)};
}

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined; high
// 1, low 2 gives 4,294,967,298.
std::uint64_t Quad(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }
std::int64_t Ticks(const FILETIME& time) { return static_cast<std::int64_t>(Quad(time.dwHighDateTime, time.dwLowDateTime)); }

}  // namespace

std::uint64_t FoldedFileId(std::uint64_t low, std::uint64_t high) {
  if (high == 0) return low;
  return low ^ (high * 0x9E3779B97F4A7C15u) ^ (high >> 29);
}

std::int64_t UnixSecondsOf(std::int64_t ticks) { return Split(ticks).seconds; }

ListedStamp StampOfCreation(std::int64_t ticks) {
  const SplitTime time = Split(ticks);
  return ListedStamp::Of(FileStamp::Time::kBirth, time.seconds, time.nanoseconds);
}

FileStamp FileStampOfCreation(std::int64_t ticks, std::uint64_t size) {
  const SplitTime time = Split(ticks);
  return {.time = FileStamp::Time::kBirth, .seconds = time.seconds, .nanoseconds = time.nanoseconds, .size = size};
}

// The two queries that can fail the call come before the first write to facts, so an error leaves
// it untouched. A failed FileIdInfo query only selects the fallback identity.
int ReadFileFacts(NativeHandle handle, FileFacts& facts) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return LastErrno();
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) return LastErrno();
  // The 128-bit ID and the 64-bit serial where the system has them (Windows
  // 8 on); before, the 64-bit index and the 32-bit serial are all there is,
  // and the same on every call, so identities still compare.
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, id.FileId.Identifier, 8);
    std::memcpy(&high, id.FileId.Identifier + 8, 8);
    facts.identity = {.device = id.VolumeSerialNumber, .inode = FoldedFileId(low, high)};
  } else {
    facts.identity = {.device = info.dwVolumeSerialNumber, .inode = Quad(info.nFileIndexHigh, info.nFileIndexLow)};
  }
  facts.creationTicks = Ticks(info.ftCreationTime);
  facts.stamp = StampOfCreation(facts.creationTicks);
  facts.bytes = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  facts.diskBytes = static_cast<std::uint64_t>(standard.AllocationSize.QuadPart);
  facts.links = info.nNumberOfLinks;
  facts.modified = UnixSecondsOf(Ticks(info.ftLastWriteTime));
  facts.attributes = info.dwFileAttributes;
  return 0;
}

}  // namespace quillfen
