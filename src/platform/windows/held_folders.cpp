#include "platform/windows/held_folders.h"

#include <windows.h>
#include <winternl.h>

#include <cerrno>

#include "platform/windows/file_facts.h"
#include "platform/windows/relative_open.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

namespace quillfen {
namespace {

// Listing and going through, never DELETE: a held folder is only read.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Others may read and change what is inside, not rename or remove the folder.
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kEntryShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The facts of the open entry, read where the walk reads them, so that an
// undo compares the very numbers the search recorded.
int ReadFacts(HANDLE handle, OpenedEntry& entry) {
  FileFacts facts;
  if (const int error = ReadFileFacts(handle, facts); error != 0) return error;
  entry.reparse = facts.reparsePoint();
  entry.facts = {.identity = facts.identity,
                 .stamp = FileStampOfCreation(facts.creationTicks, facts.bytes),
                 // A linked folder is the link itself: never a folder row's folder.
                 .folder = facts.folder() && !facts.reparsePoint()};
  return 0;
}

}  // namespace

HeldFolders::Opened HeldFolders::Open(std::string_view startFolder, FileIdentity startIdentity,
                                      std::string_view relative) {
  held_.clear();
  const std::wstring start = SystemPath(startFolder);
  HANDLE handle = CreateFileW(start.c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int code = LastErrno();
    return {.outcome = code == ENOENT ? Outcome::kStartChanged : Outcome::kSystem, .code = code};
  }
  held_.push_back(FileHandle::Adopt(handle));
  if (IdentityOf(handle) != startIdentity) {
    held_.clear();
    return {.outcome = Outcome::kStartChanged};
  }
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string_view name = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
      held_.clear();
      return {.outcome = Outcome::kOutside};
    }
    int error = 0;
    FileHandle next = OpenRelative(
        held_.back().native(), name,
        {.access = kFolderAccess, .share = kFolderShare, .disposition = FILE_OPEN, .options = FILE_DIRECTORY_FILE},
        &error);
    Opened failed;
    FILE_BASIC_INFO basic{};
    if (!next.ok()) {
      failed = {.outcome = error == ENOTDIR  ? Outcome::kChanged
                           : error == ENOENT ? Outcome::kMissing
                                             : Outcome::kSystem,
                .code = error};
    } else if (!GetFileInformationByHandleEx(next.native(), FileBasicInfo, &basic, sizeof basic)) {
      failed = {.outcome = Outcome::kSystem, .code = LastErrno()};
    } else if ((basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      failed = {.outcome = Outcome::kChanged};  // a junction or a linked folder: never entered
    }
    if (!failed.held()) {
      held_.clear();
      return failed;
    }
    held_.push_back(std::move(next));
  }
  return {};
}

int OpenEntry(NativeHandle folder, std::string_view name, OpenedEntry& entry) {
  int error = 0;
  entry.handle = OpenRelative(
      folder, name,
      {.access = FILE_READ_ATTRIBUTES | SYNCHRONIZE, .share = kEntryShare, .disposition = FILE_OPEN, .options = 0},
      &error);
  if (!entry.handle.ok()) return error;
  return ReadFacts(entry.handle.native(), entry);
}

int OpenEntryByPath(std::string_view path, OpenedEntry& entry, bool move) {
  const std::wstring wide = SystemPath(path);
  const DWORD access = FILE_READ_ATTRIBUTES | SYNCHRONIZE | (move ? DELETE : 0);
  HANDLE handle = CreateFileW(wide.c_str(), access, kEntryShare, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastErrno();
  entry.handle = FileHandle::Adopt(handle);
  return ReadFacts(handle, entry);
}

std::optional<std::string> HandlePath(NativeHandle handle) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return ProgramPath(buffer);
    }
    buffer.resize(length);
  }
}

}  // namespace quillfen
