#include "settings/atomic_file.h"

#include <windows.h>

#include <optional>
#include <random>

#include "platform/file_handle.h"
#include "platform/windows/wide_text.h"
#include "platform/write_all.h"
#include "settings/temporary_name.h"

namespace quillfen {
namespace {

// Where a write really goes: the file itself, or the final target of a
// symbolic link in its place (Windows resolves the chain). Nothing when the
// link leads nowhere: writing to `path` itself would replace the link with a
// file. A dangling link is not followed to where it points, as Windows
// cannot name a target that does not exist.
std::optional<std::string> TargetOf(const std::string& path) {
  const std::wstring system = SystemPath(path);
  const DWORD attributes = GetFileAttributesW(system.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  const FileHandle file = FileHandle::Adopt(CreateFileW(system.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                        FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return std::nullopt;
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file.native(), final.data(), static_cast<DWORD>(final.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < final.size()) {
      final.resize(length);
      return ProgramPath(final);
    }
    final.resize(length + 1);
  }
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The writer's hold on its temporary file is the file's sharing: it shares
// reading and deleting (so the file can be renamed while open) but not
// writing, and RemoveLeftoverTemporaries opens a file only when no writer
// has it open, as it shares no writing itself.
FileHandle CreateSibling(const std::string& target, std::string& tempPath) {
  std::random_device seed;
  for (int attempt = 0; attempt < 32; ++attempt) {
    tempPath = FolderOf(target) + "/" + TemporaryNameOf(NameOf(target), static_cast<std::uint32_t>(seed()));
    FileHandle file = FileHandle::Adopt(CreateFileW(SystemPath(tempPath).c_str(), GENERIC_WRITE | DELETE,
                                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.ok() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return {};
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const auto resolved = TargetOf(path);
  if (!resolved) return false;
  const std::string& target = *resolved;
  const DWORD attributes = GetFileAttributesW(SystemPath(target).c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // A read-only file, or a folder in its place, is left alone.
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return false;

  std::string tempPath;
  const FileHandle file = CreateSibling(target, tempPath);
  if (!file.ok()) return false;
  // The new file keeps the old one's hidden and archive marks.
  if (exists) {
    SetFileAttributesW(SystemPath(tempPath).c_str(),
                       attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  }
  bool ok = WriteAll(file.native(), bytes) && FlushFileBuffers(file.native());
  // Renamed while still open, so that the hold lasts as long as the
  // temporary name exists; MOVEFILE_WRITE_THROUGH returns once the rename
  // is on the disk.
  ok = ok && MoveFileExW(SystemPath(tempPath).c_str(), SystemPath(target).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(SystemPath(tempPath).c_str());
  return ok;
}

void RemoveLeftoverTemporaries(const std::string& path) {
  const auto resolved = TargetOf(path);
  if (!resolved) return;
  const std::string& target = *resolved;
  const std::string folder = FolderOf(target);
  const std::string name = NameOf(target);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(SystemPath(folder + "/." + name + ".*.tmp").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  do {
    const std::string candidate = Utf8FromWide(found.cFileName);
    if (!IsTemporaryOf(candidate, name)) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    // A young file may be a writer's (a time in the future counts as young).
    if (ticks(now) - ticks(found.ftLastWriteTime) < kLeftoverAgeSeconds * 10'000'000LL) continue;
    // Opened only when no writer holds it, and deleted through that very
    // handle when it closes: the file checked is the file removed.
    const HANDLE file = CreateFileW(SystemPath(folder + "/" + candidate).c_str(), DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace quillfen
