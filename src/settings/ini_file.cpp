#include "settings/ini_file.h"

#include <filesystem>

#include "settings/atomic_file.h"
#include "settings/bounded_read.h"
#include "settings/ini_integer.h"

namespace quillfen {
namespace {

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full.string();
}

// The text a read or a write starts from.
FileText CurrentText(const std::string& path, const std::string& readFallback) {
  FileText file = ReadFileBounded(path, IniFile::kMaxFileBytes);
  if (file.state == FileText::State::kMissing && !readFallback.empty()) {
    file = ReadFileBounded(readFallback, IniFile::kMaxFileBytes);
    if (file.state != FileText::State::kRead) file = FileText{};
  }
  return file;
}

}  // namespace

IniWriteError::IniWriteError(const std::string& fullPath) : std::runtime_error("Unable to write to " + fullPath) {}

std::string IniSnapshot::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  std::string value = text_.Find(section, key).value_or(std::string(defaultValue));
  if (value.size() > IniFile::kMaxTextBytes) value.resize(IniFile::kMaxTextBytes);
  return value;
}

bool IniSnapshot::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  const auto number = ParseIniInteger(ReadString(section, key, ""));
  return number ? *number != 0 : defaultValue;
}

IniFile::IniFile(SettingsLocation location)
    : path_(FullPath(location.path)),
      readFallback_(FullPath(location.readFallback)),
      makeFolder_(location.makeFolder) {}

IniSnapshot IniFile::Read() const {
  const FileText file = CurrentText(path_, readFallback_);
  return IniSnapshot(file.bytes);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  return Read().ReadString(section, key, defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return Read().ReadBool(section, key, defaultValue);
}

void IniFile::WriteValues(std::span<const IniValue> values) {
  RemoveLeftoverTemporaries(path_);
  const FileText file = CurrentText(path_, readFallback_);
  // A file that exists but cannot be read is not replaced: its contents
  // would be lost.
  if (file.state == FileText::State::kUnreadable) throw IniWriteError(path_);
  std::string text = WithIniValues(file.bytes, values);
  if (text.size() > kMaxFileBytes) {
    // Keep only as many whole lines as leave room for the values: the most
    // they can add is their own text on lines of their own, with line ends
    // of two bytes.
    const std::size_t room = 2 * WithIniValues({}, values).size() + 8;
    text = WithIniValues(WholeLinesWithin(file.bytes, room < kMaxFileBytes ? kMaxFileBytes - room : 0), values);
  }
  if (makeFolder_ && !MakePrivateFolders(std::filesystem::path(path_).parent_path().string())) {
    throw IniWriteError(path_);
  }
  if (!ReplaceFileAtomically(path_, text)) throw IniWriteError(path_);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const IniValue one{section, key, value};
  WriteValues(std::span(&one, 1));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace quillfen
