#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/ini_lookup.h"
#include "settings/ini_splice.h"
#include "settings/settings_location.h"

namespace quillfen {

// Raised when values cannot be written; the text names the file.
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::string& fullPath);
};

// The values of an INI file at one moment, parsed once.
class IniSnapshot {
 public:
  explicit IniSnapshot(std::string_view text) : values_(text) {}

  // The value last written to section/key, or `defaultValue` when the
  // section or the key is missing; cut to IniFile::kMaxTextBytes bytes.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

  // The value read as a 32-bit integer (see ParseIniInteger): non-zero is
  // true. `defaultValue` when the key is missing or is no such integer.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

 private:
  IniLookup values_;
};

// The settings object: one INI file, read and written whole. Nothing is
// cached: every read loads the file and every write replaces it atomically,
// so other programs' edits are seen at once. Section and key names compare
// without regard to ASCII case; other sections, keys, comments and lines of
// the file are left as they are.
//
// The file is bounded: of a file longer than kMaxFileBytes only the whole
// lines within its first kMaxFileBytes bytes are read. A write never cuts a
// file: one longer than the bound is left exactly as it is, and so is one
// that the values written would make longer than the bound; the write
// raises IniWriteError instead. So every byte of the file that a write does
// not edit stays, and a file this program wrote can always be read whole.
class IniFile {
 public:
  // Longest text a read gives back, in bytes.
  static constexpr std::size_t kMaxTextBytes = 2047;
  // Most of a file that is read or kept.
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 10;

  // Does not touch the disk. Relative paths are taken from the current folder.
  explicit IniFile(SettingsLocation location);

  // The full path of the file written to.
  const std::string& FileName() const noexcept { return path_; }

  // The file as it is now (or the fallback while the file does not exist);
  // empty when neither exists or can be read.
  IniSnapshot Read() const;

  // One value read from the file as it is now; see IniSnapshot.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Sets every value in one replace of the file, starting from its current
  // text (or the fallback's while the file does not exist; from nothing when
  // the fallback is longer than the bound). Temporary files that earlier,
  // killed writes left are removed first. All or nothing: throws
  // IniWriteError, and then the file is as it was; so does a location that
  // is read-only, and a file or result longer than kMaxFileBytes.
  void WriteValues(std::span<const IniValue> values);

  // One value: WriteValues with "1" or "0" for a flag.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

 private:
  std::string path_;
  std::string readFallback_;
  bool makeFolder_;
  bool readOnly_;
};

}  // namespace quillfen
