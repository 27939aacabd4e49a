/*
 * Returns a plain path unchanged, and otherwise builds a quoted word in one pass, copying
 * multi-byte characters whole and handling other bytes singly.
 */
#include "ui/shell_word.h"

#include "text/utf8_sequence.h"

namespace quillfen {
namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string ShellWord(std::string_view path) {
  bool plain = IsWellFormedUtf8(path);
  for (const char byte : path) plain = plain && !IsControl(static_cast<unsigned char>(byte));
  if (plain) return std::string(path);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string word = "$'";
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = Utf8SequenceLength(path, i);
    // Unsigned, so that the shift below stays within kHex: 0xE9 gives 14 and 9, hence "\xe9",
    // where a negative char would index before the array.
    const auto byte = static_cast<unsigned char>(path[i]);
    if (length > 1) {  // a whole character, kept as it is
      word.append(path.substr(i, length));
      i += length;
      continue;
    }
    if (length == 0 || IsControl(byte)) {
      word += "\\x";
      word += kHex[byte >> 4];
      word += kHex[byte & 0x0F];
    } else {
      if (byte == '\\' || byte == '\'') word += '\\';
      word += static_cast<char>(byte);
    }
    ++i;
  }
  word += '\'';
  return word;
}

}  // namespace quillfen
