#include "settings/ini_file.h"

#include <filesystem>

#include "settings/atomic_file.h"
#include "settings/ini_integer.h"
#include "settings/ini_text.h"

namespace quillfen {
namespace {

std::string FullPath(const std::string& path) {
  std::error_code ec;
  const auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full.string();
}

}  // namespace

IniWriteError::IniWriteError(const std::string& fullPath)
    : std::runtime_error("Unable to write to " + fullPath) {}

IniFile::IniFile(const std::string& path) : path_(FullPath(path)) {}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  std::string value(defaultValue);
  const FileContents file = ReadWholeFile(path_);
  if (file.state == FileContents::State::kRead) {
    if (auto found = FindIniValue(file.bytes, section, key)) value = std::move(*found);
  }
  if (value.size() > kMaxTextBytes) value.resize(kMaxTextBytes);
  return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  const auto number = ParseIniInteger(ReadString(section, key, ""));
  return number ? *number != 0 : defaultValue;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const FileContents file = ReadWholeFile(path_);
  // A file that exists but cannot be read is not replaced: its contents
  // would be lost.
  if (file.state == FileContents::State::kUnreadable) throw IniWriteError(path_);
  const auto text = WithIniValue(file.bytes, section, key, value);
  if (!text || !ReplaceFileAtomically(path_, *text)) throw IniWriteError(path_);
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace quillfen
