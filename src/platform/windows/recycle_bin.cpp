#include "platform/windows/recycle_bin.h"

// windows.h first: the shell's headers build on it.
#include <windows.h>
// clang-format off
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
// clang-format on

#include <cerrno>

#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

namespace quillfen {
namespace {

// The shell's own results, which are not Win32 errors (shellapi's DE_ values
// and the one of a cancelled question).
constexpr int kShellSameFile = 0x71;
constexpr int kShellAccessDenied = 0x78;
constexpr int kShellInvalidFiles = 0x7C;
constexpr int kShellPathTooDeep = 0x79;
constexpr int kShellCancelled = 0x75;
constexpr int kShellUnknown = 0x402;

int ErrnoOfShell(int result) {
  switch (result) {
    case kShellAccessDenied:
      return EACCES;
    case kShellInvalidFiles:
      return ENOENT;
    case kShellPathTooDeep:
      return ENAMETOOLONG;
    case kShellSameFile:
    case kShellUnknown:
      return EIO;
    default:
      return ErrnoFromWindows(static_cast<unsigned long>(result));
  }
}

// `path` as the shell takes it: backslashes, no "\\?\" prefix (a share's
// "\\?\UNC\" becomes "\\").
std::wstring ShellPath(std::string_view path) {
  std::wstring wide = SystemPath(path);
  if (wide.starts_with(L"\\\\?\\UNC\\")) return L"\\" + wide.substr(7);
  if (wide.starts_with(L"\\\\?\\")) return wide.substr(4);
  return wide;
}

// COM on this thread for as long as it lives, if it was not there before.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

template <typename T>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  T** out() { return &pointer_; }
  T* operator->() const { return pointer_; }
  T& operator*() const { return *pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

std::optional<std::wstring> Text(STRRET& text, LPCITEMIDLIST item) {
  wchar_t* out = nullptr;
  if (FAILED(StrRetToStrW(&text, item, &out)) || out == nullptr) return std::nullopt;
  std::wstring result(out);
  CoTaskMemFree(out);
  return result;
}

// The item's name as it was (the shell's name for it in the bin, with its
// extension) and the folder it was deleted from (the bin's second column).
std::optional<std::wstring> OriginalPath(IShellFolder2& bin, LPCITEMIDLIST item) {
  STRRET name{};
  if (FAILED(bin.GetDisplayNameOf(item, SHGDN_INFOLDER | SHGDN_FORPARSING, &name))) return std::nullopt;
  std::optional<std::wstring> leaf = Text(name, item);
  SHELLDETAILS from{};
  if (!leaf || FAILED(bin.GetDetailsOf(item, 1, &from))) return std::nullopt;
  std::optional<std::wstring> folder = Text(from.str, item);
  if (!folder || folder->empty()) return std::nullopt;
  // The Windows bin names items by their place there ("$R..."); its own
  // name for the item is then its display name.
  if (leaf->starts_with(L"$R") || leaf->find(L'\\') != std::wstring::npos) {
    STRRET shown{};
    if (FAILED(bin.GetDisplayNameOf(item, SHGDN_INFOLDER, &shown))) return std::nullopt;
    leaf = Text(shown, item);
    if (!leaf) return std::nullopt;
  }
  if (folder->back() != L'\\') *folder += L'\\';
  return *folder + *leaf;
}

}  // namespace

RecycleCall SendToRecycleBin(std::string_view path) {
  std::wstring from = ShellPath(path);
  from.push_back(L'\0');  // the list of paths ends with an empty one
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // Only the item itself: never the files the shell treats as connected to
  // it (a page's "_files" folder), which no search listed.
  operation.fFlags = FOF_ALLOWUNDO | FOF_WANTNUKEWARNING | FOF_NOCONFIRMATION | FOF_FILESONLY |
                     FOF_NO_CONNECTED_ELEMENTS | FOF_SILENT | FOF_NOERRORUI;
  const int result = SHFileOperationW(&operation);
  if (result == kShellCancelled || result == static_cast<int>(ERROR_CANCELLED) || operation.fAnyOperationsAborted) {
    return {.cause = RemovalCause::kNoTrash};
  }
  if (result != 0) return {.cause = RemovalCause::kSystem, .code = ErrnoOfShell(result)};
  return {};
}

std::optional<std::vector<BinEntry>> RecycleBinEntries() {
  const ComScope com;
  LPITEMIDLIST root = nullptr;
  if (FAILED(SHGetFolderLocation(nullptr, CSIDL_BITBUCKET, nullptr, 0, &root))) return std::nullopt;
  ComPointer<IShellFolder> desktop;
  ComPointer<IShellFolder2> bin;
  ComPointer<IEnumIDList> items;
  if (FAILED(SHGetDesktopFolder(desktop.out())) ||
      FAILED(desktop->BindToObject(root, nullptr, IID_IShellFolder2, reinterpret_cast<void**>(bin.out()))) ||
      bin->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, items.out()) != S_OK ||
      !items) {
    CoTaskMemFree(root);
    return std::nullopt;
  }
  std::vector<BinEntry> entries;
  LPITEMIDLIST item = nullptr;
  while (items->Next(1, &item, nullptr) == S_OK) {
    if (std::optional<std::wstring> original = OriginalPath(*bin, item)) {
      BinEntry entry{.original = ProgramPath(*original), .stored = std::nullopt};
      // Where the item lies, where the shell says: an absolute path. (A
      // shell that gives only its name does not say.)
      LPITEMIDLIST whole = ILCombine(root, item);
      wchar_t stored[MAX_PATH] = L"";
      if (whole != nullptr && SHGetPathFromIDListW(whole, stored) && PathIsUNCW(stored) == FALSE &&
          PathIsRelativeW(stored) == FALSE) {
        entry.stored = ProgramPath(stored);
      }
      ILFree(whole);
      entries.push_back(std::move(entry));
    }
    CoTaskMemFree(item);
  }
  CoTaskMemFree(root);
  return entries;
}

void DropBinRecord(std::string_view stored) {
  const std::size_t slash = stored.rfind('/');
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  if (stored.substr(name).rfind("$R", 0) != 0) return;
  std::string record(stored);
  record[name + 1] = 'I';
  DeleteFileW(SystemPath(record).c_str());
}

}  // namespace quillfen
