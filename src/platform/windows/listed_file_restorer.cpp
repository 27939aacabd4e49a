#include "platform/listed_file_restorer.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/listed_file_check.h"
#include "platform/listed_place.h"
#include "platform/restorer_seams.h"
#include "platform/trash_directory.h"
#include "platform/windows/held_folders.h"
#include "platform/windows/recycle_bin.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

namespace quillfen {

// The folders down to an item's place are opened again for each item and
// held while it moves back: none can be renamed or replaced meanwhile.
struct ListedFileRestorer::Held {
  HeldFolders folders;
};

namespace {

RemovalResult Failure(std::string_view path, RemovalCause cause, int code = 0) {
  RemovalError error = ErrorOf(RemovalAction::kRestore, path, cause);
  error.code = code;
  return {.error = std::move(error), .trashed = nullptr};
}

bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Where in the bin the item of `placement`, deleted from `original`, lies
// now and opened to be moved: 0, ENOENT when the bin holds no such item
// (put back or emptied elsewhere, or another item under its old name),
// ENOTSUP when the shell lists it but does not say where it lies, or an
// errno value.
int FindInBin(const TrashPlacement& placement, std::string_view original, std::string& stored, OpenedEntry& item) {
  const auto matches = [&](const std::string& path) {
    return OpenEntryByPath(path, item, true) == 0 &&
           IsTrashedItem(item.facts, placement.file, placement.stamp, placement.isFolder);
  };
  if (placement.directory->path() != kShellRecycleBin) {
    stored = placement.directory->path() + '/' + placement.trashName;
    const int error = OpenEntryByPath(stored, item, true);
    if (error != 0) return error;
    return IsTrashedItem(item.facts, placement.file, placement.stamp, placement.isFolder) ? 0 : ENOENT;
  }
  const std::optional<std::vector<BinEntry>> entries = RecycleBinEntries();
  if (!entries) return EIO;
  bool listedOnly = false;
  for (const BinEntry& entry : *entries) {
    if (!SamePath(entry.original, original)) continue;
    if (!entry.stored) {
      listedOnly = true;
      continue;
    }
    if (matches(*entry.stored)) {
      stored = *entry.stored;
      return 0;
    }
  }
  return listedOnly ? ENOTSUP : ENOENT;
}

}  // namespace

ListedFileRestorer::ListedFileRestorer(std::string startFolder, FileIdentity startIdentity)
    : ListedFileRestorer(std::move(startFolder), startIdentity, RestorerSeams{}) {}

ListedFileRestorer::ListedFileRestorer(std::string startFolder, FileIdentity startIdentity, RestorerSeams seams)
    : startFolder_(std::move(startFolder)),
      startIdentity_(startIdentity),
      seams_(std::make_unique<const RestorerSeams>(seams)),
      held_(std::make_unique<Held>()) {}

ListedFileRestorer::~ListedFileRestorer() = default;
ListedFileRestorer::ListedFileRestorer(ListedFileRestorer&&) noexcept = default;
ListedFileRestorer& ListedFileRestorer::operator=(ListedFileRestorer&&) noexcept = default;

RemovalResult ListedFileRestorer::Restore(std::string_view listedPath, const TrashPlacement& placement) {
  const bool folderRow = placement.isFolder && listedPath.ends_with('/');
  const std::string_view entryPath = folderRow ? listedPath.substr(0, listedPath.size() - 1) : listedPath;
  const std::optional<ListedPlace> place = SplitListedPath(startFolder_, entryPath);
  if (!place || placement.isFolder != folderRow) return Failure(listedPath, RemovalCause::kNotInStartFolder);
  if (!placement.directory) return Failure(listedPath, RemovalCause::kNoLongerInTrash);

  std::string stored;
  OpenedEntry item;
  if (const int error = FindInBin(placement, entryPath, stored, item); error != 0) {
    return error == ENOENT ? Failure(listedPath, RemovalCause::kNoLongerInTrash)
                           : Failure(listedPath, RemovalCause::kSystem, error);
  }

  // The folder it left, reached as the search reached it and held while
  // the item moves back.
  HeldFolders& folders = held_->folders;
  const HeldFolders::Opened opened = folders.Open(startFolder_, startIdentity_, place->folder);
  if (opened.outcome == HeldFolders::Outcome::kSystem) return Failure(listedPath, RemovalCause::kSystem, opened.code);
  if (opened.outcome == HeldFolders::Outcome::kOutside) return Failure(listedPath, RemovalCause::kNotInStartFolder);
  if (!opened.held() || IdentityOf(folders.last()) != placement.folder) {
    folders.Release();
    return Failure(listedPath, RemovalCause::kOriginalFolderChanged);
  }

  // The very item checked is moved, by its handle, never over a name that
  // is taken.
  const std::wstring target = L"\\??\\" + SystemPath(entryPath).substr(4);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t), 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, target.data(), target.size() * sizeof(wchar_t));
  const BOOL moved =
      SetFileInformationByHandle(item.handle.native(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
  const DWORD error = moved ? ERROR_SUCCESS : GetLastError();
  folders.Release();
  if (!moved) {
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      return Failure(listedPath, RemovalCause::kPlaceTaken);
    }
    return Failure(listedPath, RemovalCause::kSystem, ErrnoFromWindows(error));
  }
  item.handle = {};
  DropBinRecord(stored);
  return {};
}

}  // namespace quillfen
