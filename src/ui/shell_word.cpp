#include "ui/shell_word.h"

#include <algorithm>

#include "actions/shown_name.h"
#include "text/utf8_sequence.h"

namespace quillfen {
namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the sequence at path[i] when it is one the word keeps as it
// is, else 0: a byte that is not UTF-8, a control or an escaped character.
std::size_t PlainLength(std::string_view path, std::size_t i) {
  const std::size_t length = Utf8SequenceLength(path, i);
  if (length == 1) return IsControl(static_cast<unsigned char>(path[i])) ? 0 : 1;
  if (length == 0 || ShownEscaped(Utf8CodePoint(path, i, length))) return 0;
  return length;
}

bool StandsAsItIs(std::string_view path) {
  if (path.starts_with("$'")) return false;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t length = PlainLength(path, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string ShellWord(std::string_view path) {
  if (StandsAsItIs(path)) return std::string(path);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string word = "$'";
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t plain = PlainLength(path, i);
    if (plain > 1) {  // a whole character, kept as it is
      word.append(path.substr(i, plain));
      i += plain;
      continue;
    }
    if (plain == 1) {
      const char byte = path[i++];
      if (byte == '\\' || byte == '\'') word += '\\';
      word += byte;
      continue;
    }
    // Every byte of what cannot stand: a stray byte, or a whole character.
    const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(path, i));
    for (std::size_t k = 0; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(path[i + k]);
      word += "\\x";
      word += kHex[byte >> 4];
      word += kHex[byte & 0x0F];
    }
    i += length;
  }
  word += '\'';
  return word;
}

}  // namespace quillfen
