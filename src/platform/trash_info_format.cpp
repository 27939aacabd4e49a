#include "platform/trash_info_format.h"

#include <cstring>

namespace quillfen {
namespace {

// An extension worth keeping when a name is cut: a dot that does not start
// the name, followed by a few bytes without another dot.
constexpr std::size_t kLongestKeptExtension = 16;

bool StaysAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("-_.!~*'()/", c) != nullptr;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string EscapedPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size() + path.size() / 4);
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != 0 && StaysAsIs(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string DeletionDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, n);
}

std::string TrashInfoText(std::string_view escapedPath, std::string_view deletionDate) {
  std::string text = "[Trash Info]\nPath=";
  text += escapedPath;
  text += "\nDeletionDate=";
  text += deletionDate;
  text += '\n';
  return text;
}

std::string TrashName(std::string_view name, std::uint64_t attempt) {
  std::string suffix;
  if (attempt != 0) {
    suffix = '.';
    suffix += std::to_string(attempt);
  }
  std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos || name.size() - dot > kLongestKeptExtension) dot = name.size();
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension = name.substr(dot);
  if (stem.size() + suffix.size() + extension.size() <= kTrashNameBytes) {
    std::string out(stem);
    out += suffix;
    out += extension;
    return out;
  }
  // Too long: cut the stem, not inside a UTF-8 sequence (at most three bytes
  // back; further back the bytes are not UTF-8 and any cut will do).
  std::size_t cut = kTrashNameBytes - suffix.size() - extension.size();
  for (std::size_t back = 1; back <= 3 && IsContinuationByte(stem[cut]) && cut > back; ++back) {
    if (!IsContinuationByte(stem[cut - back])) {
      cut -= back;
      break;
    }
  }
  std::string out(stem.substr(0, cut));
  out += suffix;
  out += extension;
  return out;
}

}  // namespace quillfen
