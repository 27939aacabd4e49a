#include "platform/dir_reader.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/windows/file_facts.h"
#include "platform/windows/relative_open.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE routine, PVOID context,
                                               PIO_STATUS_BLOCK io, PVOID buffer, ULONG length,
                                               FILE_INFORMATION_CLASS type, BOOLEAN single, PUNICODE_STRING name,
                                               BOOLEAN restart);

namespace quillfen {
namespace {

// The two records of NtQueryDirectoryFile that give an entry's name, its
// attributes and its file ID in the one call that lists the folder, as the
// system lays them out (ntifs.h, which a program does not include).
constexpr ULONG kIdBothClass = 37;  // FileIdBothDirectoryInformation: a 64-bit ID, every version
constexpr ULONG kIdExtdClass = 60;  // FileIdExtdDirectoryInformation: the 128-bit ID, Windows 8 on

struct IdBothRecord {
  ULONG nextEntryOffset;
  ULONG fileIndex;
  LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime, endOfFile, allocationSize;
  ULONG fileAttributes;
  ULONG fileNameLength;  // in bytes
  ULONG eaSize;
  CCHAR shortNameLength;
  WCHAR shortName[12];
  LARGE_INTEGER fileId;
  WCHAR fileName[1];
};
static_assert(offsetof(IdBothRecord, fileId) == 96 && offsetof(IdBothRecord, fileName) == 104);

struct IdExtdRecord {
  ULONG nextEntryOffset;
  ULONG fileIndex;
  LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime, endOfFile, allocationSize;
  ULONG fileAttributes;
  ULONG fileNameLength;
  ULONG eaSize;
  ULONG reparsePointTag;
  BYTE fileId[16];
  WCHAR fileName[1];
};
static_assert(offsetof(IdExtdRecord, fileId) == 72 && offsetof(IdExtdRecord, fileName) == 88);

// Set once a folder answered that the system lists no 128-bit IDs (older
// Windows, Wine): every later listing asks for the 64-bit ones at once.
// Relaxed: either answer is right, the flag only saves a failing call.
std::atomic<bool> noExtdRecords{false};

// What the listing keeps per entry: this header, the name's UTF-8 bytes and
// a NUL, padded to the header's alignment. The header holds all the
// listing told of the entry, so StatEntry needs no call of its own.
struct Packed {
  std::uint32_t size;  // of the whole record, padding included
  std::uint32_t attributes;
  EntryType type;
  FileIdentity identity;
  std::uint64_t bytes;
  std::uint64_t allocated;
  std::int64_t created;  // 100 ns ticks since 1601
  std::int64_t written;
  char name[1];
};
constexpr std::size_t kNameAt = offsetof(Packed, name);

const Packed* Record(const char* at) { return reinterpret_cast<const Packed*>(at); }

EntryType TypeOf(ULONG attributes) {
  // A reparse point (junction, symbolic link, mount point) is never a folder
  // to enter, whatever it points to.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryType::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryType::kFolder;
  return EntryType::kFile;
}

constexpr std::size_t kReadChunk = 64 * 1024;

// The system's records of one read, kept per thread as the listing's own
// buffer is per listing.
std::vector<char>& RawBuffer() {
  thread_local std::vector<char> raw(kReadChunk);
  return raw;
}

struct Listed {
  std::wstring_view name;
  ULONG attributes;
  std::uint64_t inode;
  LARGE_INTEGER bytes, allocated, created, written;
};

void Append(std::vector<char>& buffer, std::size_t& used, const Listed& entry, std::uint64_t device) {
  const std::string bytes = Utf8FromWide(entry.name);
  const std::size_t size = (kNameAt + bytes.size() + 1 + alignof(Packed) - 1) / alignof(Packed) * alignof(Packed);
  if (buffer.size() - used < size) buffer.resize(std::max(buffer.size() * 2, used + size + kReadChunk));
  char* at = buffer.data() + used;
  std::memset(at, 0, size);
  Packed* record = reinterpret_cast<Packed*>(at);
  record->size = static_cast<std::uint32_t>(size);
  record->attributes = entry.attributes;
  record->type = TypeOf(entry.attributes);
  record->identity = {.device = device, .inode = entry.inode};
  record->bytes = static_cast<std::uint64_t>(entry.bytes.QuadPart);
  record->allocated = static_cast<std::uint64_t>(entry.allocated.QuadPart);
  record->created = entry.created.QuadPart;
  record->written = entry.written.QuadPart;
  std::memcpy(at + kNameAt, bytes.data(), bytes.size());
  used += size;
}

// The volume serial of the folder `dir`, as its entries' identities carry it.
std::uint64_t VolumeOf(NativeHandle dir) {
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(dir, FileIdInfo, &id, sizeof id)) return id.VolumeSerialNumber;
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(dir, &info) ? info.dwVolumeSerialNumber : 0;
}

bool ClassMissing(NTSTATUS status) {
  return status == static_cast<NTSTATUS>(0xC0000003L)     // STATUS_INVALID_INFO_CLASS
         || status == static_cast<NTSTATUS>(0xC0000002L)  // STATUS_NOT_IMPLEMENTED
         || status == static_cast<NTSTATUS>(0xC000000DL);  // STATUS_INVALID_PARAMETER
}

}  // namespace

int DirListing::Read(NativeHandle dir) {
  used_ = 0;
  if (buffer_.size() < kReadChunk) buffer_.resize(2 * kReadChunk);
  std::vector<char>& raw = RawBuffer();
  // As ReadFileFacts reads it, so that a listed identity is the one the
  // entry's own handle shows.
  const std::uint64_t device = VolumeOf(dir);
  bool restart = true;  // each Read lists the folder from its first entry, on the same handle too
  for (;;) {
    const bool extd = !noExtdRecords.load(std::memory_order_relaxed);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        NtQueryDirectoryFile(dir, nullptr, nullptr, nullptr, &io, raw.data(), static_cast<ULONG>(raw.size()),
                             static_cast<FILE_INFORMATION_CLASS>(extd ? kIdExtdClass : kIdBothClass), FALSE, nullptr,
                             restart ? TRUE : FALSE);
    if (extd && restart && ClassMissing(status)) {
      noExtdRecords.store(true, std::memory_order_relaxed);
      continue;
    }
    if (status == static_cast<NTSTATUS>(0x80000006L)) return 0;  // STATUS_NO_MORE_FILES
    if (status == static_cast<NTSTATUS>(0xC000000FL) && restart) return 0;  // STATUS_NO_SUCH_FILE: none at all
    if (status < 0) return ErrnoFromStatus(status);
    restart = false;
    if (io.Information == 0) return 0;
    for (std::size_t at = 0;;) {
      const char* entry = raw.data() + at;
      ULONG next = 0;
      if (extd) {
        const auto* record = reinterpret_cast<const IdExtdRecord*>(entry);
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, record->fileId, 8);
        std::memcpy(&high, record->fileId + 8, 8);
        Append(buffer_, used_,
               {.name = std::wstring_view(record->fileName, record->fileNameLength / sizeof(WCHAR)),
                .attributes = record->fileAttributes,
                .inode = FoldedFileId(low, high),
                .bytes = record->endOfFile,
                .allocated = record->allocationSize,
                .created = record->creationTime,
                .written = record->lastWriteTime},
               device);
        next = record->nextEntryOffset;
      } else {
        const auto* record = reinterpret_cast<const IdBothRecord*>(entry);
        Append(buffer_, used_,
               {.name = std::wstring_view(record->fileName, record->fileNameLength / sizeof(WCHAR)),
                .attributes = record->fileAttributes,
                .inode = static_cast<std::uint64_t>(record->fileId.QuadPart),
                .bytes = record->endOfFile,
                .allocated = record->allocationSize,
                .created = record->creationTime,
                .written = record->lastWriteTime},
               device);
        next = record->nextEntryOffset;
      }
      if (next == 0) break;
      at += next;
    }
  }
}

DirEntry DirListing::Iterator::operator*() const {
  const Packed* record = Record(at_);
  return {.name = std::string_view(at_ + kNameAt),
          .type = record->type,
          .inode = record->identity.inode,
          .listed = record};
}

DirListing::Iterator& DirListing::Iterator::operator++() {
  at_ += Record(at_)->size;
  return *this;
}

// Every listed entry has its type from its attributes.
bool IsDirectory(NativeHandle /*dir*/, const DirEntry& entry) { return entry.type == EntryType::kFolder; }

std::optional<EntryStat> StatEntry(NativeHandle dir, const char* name) {
  const FileHandle handle = OpenRelative(
      dir, name,
      {.access = FILE_READ_ATTRIBUTES, .share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
       .disposition = FILE_OPEN, .options = 0});
  FileFacts facts;
  if (!handle.ok() || ReadFileFacts(handle.native(), facts) != 0) return std::nullopt;
  return EntryStat{.bytes = facts.bytes,
                   .identity = facts.identity,
                   .stamp = facts.stamp,
                   .regular = !facts.folder() && !facts.reparsePoint(),
                   .links = facts.links,
                   .modified = facts.modified,
                   .diskBytes = facts.diskBytes};
}

std::optional<EntryStat> StatEntry(NativeHandle dir, const DirEntry& entry) {
  if (entry.listed == nullptr) return StatEntry(dir, entry.name.data());
  const Packed& record = *static_cast<const Packed*>(entry.listed);
  const bool folder = (record.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool reparse = (record.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return EntryStat{.bytes = record.bytes,
                   .identity = record.identity,
                   .stamp = StampOfCreation(record.created),
                   .regular = !folder && !reparse,
                   .links = 1,
                   .modified = UnixSecondsOf(record.written),
                   .diskBytes = record.allocated};
}

std::optional<std::int64_t> ModifiedTimeOf(NativeHandle handle) {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return std::nullopt;
  return UnixSecondsOf(basic.LastWriteTime.QuadPart);
}

}  // namespace quillfen
