#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillfen {

// Raised when a value cannot be written; the text names the file.
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::string& fullPath);
};

// The settings object: one INI file, read and written one value at a time.
// Every read loads the file and every write rewrites it (atomically), so
// there is no cache to flush and other programs' edits are seen at once.
// Section and key names compare without regard to ASCII case; other
// sections, keys and comments of the file are left alone.
class IniFile {
 public:
  // Longest text a read gives back, in bytes.
  static constexpr std::size_t kMaxTextBytes = 2047;

  // Does not touch the disk. A relative path is taken from the current folder.
  explicit IniFile(const std::string& path);

  // The file's full path.
  const std::string& FileName() const noexcept { return path_; }

  // The value last written to section/key, or `defaultValue` when the file,
  // the section or the key is missing or the file cannot be read; cut to
  // kMaxTextBytes bytes.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  // The value read as a 32-bit integer (see ParseIniInteger): non-zero is
  // true. `defaultValue` when the key is missing or is no such integer.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Sets one value, leaving the rest of the file alone. A value is one line:
  // it ends at its first line break or NUL byte. Throws IniWriteError.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

  // Writes "1" or "0". Throws IniWriteError.
  void WriteBool(std::string_view section, std::string_view key, bool value);

 private:
  std::string path_;
};

}  // namespace quillfen
