#include "settings/ini_file.h"

#include <filesystem>
#include <optional>

#include "platform/private_folders.h"
#include "settings/atomic_file.h"
#include "settings/bounded_read.h"
#include "settings/ini_integer.h"

namespace quillfen {
namespace {

// An absolute path is kept as it is, in its bytes: on Windows the standard
// library would read it in the ANSI code page, not as UTF-8.
std::string FullPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || (path.size() > 2 && path[1] == ':' && path[2] == '/')) return path;
  std::error_code ec;
  const auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full.string();
}

// The text a read starts from: the file, or the fallback while the file
// does not exist.
FileText CurrentText(const std::string& path, const std::string& readFallback) {
  FileText file = ReadFileBounded(path, IniFile::kMaxFileBytes);
  if (file.state == FileText::State::kMissing && !readFallback.empty()) {
    file = ReadFileBounded(readFallback, IniFile::kMaxFileBytes);
    if (file.state != FileText::State::kRead) file = FileText{};
  }
  return file;
}

// The text a write edits. A file that cannot be read whole within the bound
// is not replaced: its contents would be lost, so nothing is returned. A
// fallback cut by the bound is not copied either (it stays as it is): the
// new file starts empty.
std::optional<std::string> TextToEdit(const std::string& path, const std::string& readFallback) {
  FileText file = ReadFileBounded(path, IniFile::kMaxFileBytes);
  if (file.state == FileText::State::kMissing) {
    if (readFallback.empty()) return std::string();
    FileText fallback = ReadFileBounded(readFallback, IniFile::kMaxFileBytes);
    if (fallback.state != FileText::State::kRead || fallback.truncated) return std::string();
    return std::move(fallback.bytes);
  }
  if (file.state != FileText::State::kRead || file.truncated) return std::nullopt;
  return std::move(file.bytes);
}

}  // namespace

IniWriteError::IniWriteError(const std::string& fullPath) : std::runtime_error("Unable to write to " + fullPath) {}

std::string IniSnapshot::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  std::string value = values_.Find(section, key).value_or(std::string(defaultValue));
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
      makeFolder_(location.makeFolder),
      readOnly_(location.readOnly) {}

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
  if (readOnly_) throw IniWriteError(path_);
  RemoveLeftoverTemporaries(path_);
  const std::optional<std::string> current = TextToEdit(path_, readFallback_);
  if (!current) throw IniWriteError(path_);
  const std::string text = WithIniValues(*current, values);
  // A file this long could not be read whole, nor edited again.
  if (text.size() > kMaxFileBytes) throw IniWriteError(path_);
  if (makeFolder_ && !MakePrivateFolders(path_.substr(0, path_.rfind('/')))) {
    throw IniWriteError(path_);
  }
  if (!ReplaceFileAtomically(path_, text)) throw IniWriteError(path_);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const IniValue one{.section = section, .key = key, .value = value};
  WriteValues(std::span(&one, 1));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace quillfen
