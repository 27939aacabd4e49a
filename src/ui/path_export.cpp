#include "ui/path_export.h"

#include <charconv>

#include "ui/shell_word.h"

namespace quillfen {
namespace {

// Calls `each(row)` for the chosen rows in display order.
template <typename Each>
void ForRows(const ResultList& list, RowChoice rows, Each each) {
  if (rows == RowChoice::All) {
    for (std::size_t row = 0; row < list.size(); ++row) each(row);
    return;
  }
  for (auto row = list.FirstSelected(); row; row = list.FirstSelected(*row + 1)) each(*row);
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void AppendFileUri(std::string_view path, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "file://";
  for (const char byte : path) {
    const auto c = static_cast<unsigned char>(byte);
    if (Unreserved(c) || c == '/') {
      out += byte;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}

}  // namespace

std::string PathLines(const ResultList& list, RowChoice rows) {
  std::string text;
  ForRows(list, rows, [&](std::size_t row) {
    if (!text.empty()) text += '\n';
    text += ShellWord(list.Path(row));
  });
  return text;
}

std::string UriList(const ResultList& list, RowChoice rows, std::string_view workingFolder) {
  std::string text;
  ForRows(list, rows, [&](std::size_t row) {
    const std::string_view path = list.Path(row);
    if (path.starts_with('/')) {
      AppendFileUri(path, text);
    } else {
      AppendFileUri(AbsolutePath(path, workingFolder), text);
    }
    text += "\r\n";
  });
  return text;
}

std::string ExportBytes(const ResultList& list, RowChoice rows) {
  std::string text;
  ForRows(list, rows, [&](std::size_t row) {
    text += list.Path(row);
    text += '\t';
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), list.Bytes(row)).ptr;
    text.append(digits, end);
    text += '\n';
  });
  return text;
}

std::string AbsolutePath(std::string_view path, std::string_view workingFolder) {
  if (path.starts_with('/')) return std::string(path);
  std::string joined(workingFolder);
  if (!joined.ends_with('/')) joined += '/';
  joined += path;
  return joined;
}

std::string_view ContainingFolder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string FileUri(std::string_view absolutePath) {
  std::string uri;
  AppendFileUri(absolutePath, uri);
  return uri;
}

}  // namespace quillfen
