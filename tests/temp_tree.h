#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/file_identity.h"
#ifdef _WIN32
#include "platform/file_handle.h"
#include "platform/windows/wide_text.h"
#endif

namespace quillfen::testing {

// A path of the program's form ('/' between names, UTF-8) as the standard
// library takes it: on Windows its wide form, since a narrow one would be
// read in the ANSI code page.
inline std::filesystem::path FsPath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(SystemPath(path));
#else
  return std::filesystem::path(path);
#endif
}

// A file name the standard library gave, as the program's bytes.
inline std::string NameBytes(const std::filesystem::path& name) {
#ifdef _WIN32
  return Utf8FromWide(name.wstring());
#else
  return name.string();
#endif
}

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends. It is world-readable so that a child process with
// dropped privileges can reach it.
class TempTree {
 public:
  TempTree() {
#ifdef _WIN32
    // The system's temporary folder, in the program's form: under Wine in
    // the prefix's drive C:.
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
    const std::string base = ProgramPath(std::wstring_view(temp, length));
    for (unsigned attempt = 0;; ++attempt) {
      char name[40];
      std::snprintf(name, sizeof name, "quillfen-%08lx%02x", GetTickCount() ^ GetCurrentProcessId() * 2654435761u,
                    attempt);
      root_ = base + (base.ends_with('/') ? "" : "/") + name + '/';
      if (CreateDirectoryW(SystemPath(root_).c_str(), nullptr)) break;
      if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 255) throw std::runtime_error("CreateDirectoryW failed");
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "quillfen-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    ::chmod(pattern.c_str(), 0755);
    root_ = pattern + '/';
#endif
  }
  ~TempTree() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Tests lock folders to provoke errors: give write access back first so
    // that everything can be removed. Links are not followed.
    fs::permissions(FsPath(root_), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::recursive_directory_iterator it(FsPath(root_), fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
#ifdef _WIN32
      // A read-only file cannot be deleted on Windows.
      SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(FsPath(root_), ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The folder, with a trailing '/'.
  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + relative; }

  // Creates a file of `bytes` bytes (sparse beyond the first few), making its folders.
  void File(const std::string& relative, std::uint64_t bytes = 0) const {
    const std::string path = Path(relative);
    std::filesystem::create_directories(FsPath(path).parent_path());
#ifdef _WIN32
    const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    LARGE_INTEGER size;
    size.QuadPart = static_cast<LONGLONG>(bytes);
    if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) std::abort();
    CloseHandle(file);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) std::abort();
    ::close(fd);
#endif
  }
  void Folder(const std::string& relative) const { std::filesystem::create_directories(FsPath(Path(relative))); }
  // A symbolic link (on Windows, a file link: a link to a folder needs its
  // own flag, which tests of the walk set themselves).
  void Link(const std::string& target, const std::string& relative) const {
#ifdef _WIN32
    if (!CreateSymbolicLinkW(SystemPath(Path(relative)).c_str(), WideFromUtf8(target).c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
      std::abort();
    }
#else
    if (::symlink(target.c_str(), Path(relative).c_str()) != 0) std::abort();
#endif
  }

 private:
  std::string root_;
};

// Replaces the file at `path` with exactly `bytes`.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names of everything directly inside `folder`.
inline std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
    names.insert(NameBytes(entry.path().filename()));
  }
  return names;
}

// Device and inode of the entry itself (a link's own); aborts when it is missing.
inline FileIdentity Identity(const std::string& path) {
#ifdef _WIN32
  const FileHandle file = FileHandle::Adopt(CreateFileW(
      SystemPath(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const std::optional<FileIdentity> identity = file.ok() ? IdentityOf(file.native()) : std::nullopt;
  if (!identity) std::abort();
  return *identity;
#else
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) std::abort();
  return {.device = st.st_dev, .inode = st.st_ino};
#endif
}

// Whether anything, a dangling link included, has that name.
inline bool Exists(const std::string& path) {
#ifdef _WIN32
  return GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
#endif
}

}  // namespace quillfen::testing
