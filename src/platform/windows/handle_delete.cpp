#include "platform/windows/handle_delete.h"

#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/handle_facts.h"
#include "platform/windows/relative_open.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

namespace quillfen {
namespace {

// Not in every SDK's headers: the Windows 10 class and its flags.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;

// Whether the POSIX form was refused once: true for good after the first
// refusal, by any thread. Only ever goes from false to true.
std::atomic<bool> posixRefused{false};

bool RefusesPosixForm(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
}

// The attributes of a file with `attributes` once read-only is cleared; a
// file left with none says so, as zero would mean "leave them as they are".
DWORD WithoutReadOnly(DWORD attributes) {
  const DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared;
}

bool SetAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = attributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
}

}  // namespace

DispositionForm CurrentDispositionForm() {
  return posixRefused.load() ? DispositionForm::kClassic : DispositionForm::kPosix;
}

unsigned long DeleteByHandle(NativeHandle handle, bool readOnly, std::uint32_t attributes) {
  if (!posixRefused.load()) {
    FILE_DISPOSITION_INFO_EX posix{};
    posix.Flags = kDispositionDelete | kDispositionPosixSemantics | kDispositionIgnoreReadOnly;
    if (SetFileInformationByHandle(handle, kFileDispositionInfoEx, &posix, sizeof posix)) return 0;
    const DWORD error = GetLastError();
    if (!RefusesPosixForm(error)) return error;
    posixRefused.store(true);
  }
  if (readOnly && !SetAttributes(handle, WithoutReadOnly(attributes))) return GetLastError();
  FILE_DISPOSITION_INFO classic{};
  classic.DeleteFile = TRUE;
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &classic, sizeof classic)) return 0;
  const DWORD error = GetLastError();
  // The file stays: as it was.
  if (readOnly) SetAttributes(handle, attributes);
  return error;
}

namespace {

// The names of a folder's entries, read whole before any of them goes.
// Returns 0 or the Win32 error.
DWORD ReadNames(HANDLE folder, std::vector<std::string>& names) {
  names.clear();
  alignas(8) static thread_local char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer)) {
      const DWORD error = GetLastError();
      return error == ERROR_NO_MORE_FILES ? 0 : error;
    }
    kind = FileFullDirectoryInfo;
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer + at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

// One folder being emptied: its handle, its entries still to go, and its
// path below the folder row (ending in '/', empty for the row itself).
struct Level {
  FileHandle folder;
  std::vector<std::string> names;  // UTF-8, as every name above the system
  std::size_t next = 0;
  std::string relative;
};

constexpr DWORD kEntryAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
constexpr DWORD kFolderAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_LIST_DIRECTORY;

// An entry of `folder` opened to be deleted, held so that nobody else may
// delete or rename it meanwhile. One that lets us delete it but not change
// its attributes is opened for the delete alone. `error`: an errno value.
FileHandle OpenEntry(HANDLE folder, std::string_view name, DWORD access, ULONG options, int& error) {
  const RelativeOpen how{
      .access = access, .share = FILE_SHARE_READ | FILE_SHARE_WRITE, .disposition = FILE_OPEN, .options = options};
  FileHandle opened = OpenRelative(folder, name, how, &error);
  if (!opened.ok() && error == EACCES) {
    RelativeOpen narrower = how;
    narrower.access &= ~static_cast<DWORD>(FILE_WRITE_ATTRIBUTES);
    opened = OpenRelative(folder, name, narrower, &error);
  }
  return opened;
}

}  // namespace

FolderTreeOutcome RemoveFolderTreeByHandle(NativeHandle folder, const FolderRemovalSteps& steps) {
  FolderTreeOutcome outcome;
  // `code`: an errno value.
  const auto fail = [&outcome](int code, std::string path) {
    outcome.cause = RemovalCause::kSystem;
    outcome.code = code;
    outcome.failedPath = std::move(path);
    return outcome;
  };
  const std::optional<HandleFacts> top = FactsOf(folder);
  if (!top) return fail(errno, "");
  std::vector<Level> levels;
  levels.push_back({.folder = {}, .names = {}, .next = 0, .relative = {}});
  if (const DWORD error = ReadNames(folder, levels.back().names); error != 0) return fail(ErrnoFromWindows(error), "");
  const auto handleOf = [&levels, folder](std::size_t at) { return at == 0 ? folder : levels[at].folder.native(); };
  while (!levels.empty()) {
    Level& level = levels.back();
    const HANDLE here = handleOf(levels.size() - 1);
    if (level.next == level.names.size()) {
      // Emptied: the folder itself goes, but the row's own folder is the caller's.
      if (levels.size() > 1) {
        const std::optional<HandleFacts> facts = FactsOf(here);
        if (!facts) return fail(errno, level.relative);
        const DWORD error = DeleteByHandle(here, facts->readOnly, facts->attributes);
        level.folder = FileHandle();  // the classic form deletes at the close
        if (error != 0) return fail(ErrnoFromWindows(error), level.relative);
      }
      levels.pop_back();
      continue;
    }
    const std::string& name = level.names[level.next++];
    const std::string shown = level.relative + name;
    int openError = 0;
    FileHandle entry = OpenEntry(here, name, kEntryAccess, 0, openError);
    if (!entry.ok()) {
      if (openError == ENOENT) continue;  // gone meanwhile
      return fail(openError, shown);
    }
    const std::optional<HandleFacts> facts = FactsOf(entry.native());
    if (!facts) return fail(errno, shown);
    if (facts->folder) {
      if (facts->identity.device != top->identity.device) {
        outcome.cause = RemovalCause::kMountMet;
        outcome.failedPath = shown + '/';
        return outcome;
      }
      // Held to be listed and emptied, and so that nobody moves it away
      // meanwhile: the same folder, opened again from the same handle (once
      // the first handle, which shares no delete, is closed).
      entry = FileHandle();
      FileHandle held = OpenEntry(here, name, kFolderAccess, FILE_DIRECTORY_FILE, openError);
      if (!held.ok()) return fail(openError, shown + '/');
      const std::optional<HandleFacts> again = FactsOf(held.native());
      if (!again || again->identity != facts->identity || !again->folder) {
        outcome.cause = RemovalCause::kNotListedFile;
        outcome.failedPath = shown + '/';
        return outcome;
      }
      Level inner{.folder = std::move(held), .names = {}, .next = 0, .relative = shown + '/'};
      if (const DWORD error = ReadNames(inner.folder.native(), inner.names); error != 0) {
        return fail(ErrnoFromWindows(error), inner.relative);
      }
      levels.push_back(std::move(inner));
      continue;
    }
    // Another volume mounted inside: the row is not removed further.
    if (facts->reparse && IsVolumeMountPoint(entry.native())) {
      outcome.cause = RemovalCause::kHoldsMount;
      outcome.failedPath = shown + '/';
      return outcome;
    }
    // A file, or a reparse point of either kind, which goes as itself.
    if (const DWORD error = DeleteByHandle(entry.native(), facts->readOnly, facts->attributes); error != 0) {
      return fail(ErrnoFromWindows(error), shown);
    }
    entry = FileHandle();  // the classic form deletes at the close
    const std::uint64_t bytes = !facts->reparse && facts->links <= 1 ? facts->size : 0;
    ++outcome.files;
    outcome.bytes += bytes;
    if (steps.removed) steps.removed(bytes);
    if (steps.stop != nullptr && steps.stop->load()) {
      outcome.cause = RemovalCause::kStopped;
      return outcome;
    }
  }
  return outcome;
}

}  // namespace quillfen
