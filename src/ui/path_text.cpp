/*
 * Converts path bytes to QString and back. PathText walks the bytes one UTF-8 sequence at a time
 * and turns a byte that starts none into a lone low surrogate; PathBytes finds those surrogates
 * and restores the bytes. ShownPathText goes one way only.
 */
#include "ui/path_text.h"

#include "actions/shown_name.h"
#include "text/utf8_sequence.h"

namespace quillfen {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // plus a byte of 0x80..0xFF

// Takes no surrogates: PathBytes joins or replaces them first. U+4E2D takes the three-byte branch
// and gives E4 B8 AD.
void Encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

QString ShownPathText(std::string_view bytes) { return QString::fromStdString(ShownName(bytes)); }

QString PathText(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
      // Steps a single byte, so the next one is tried as the start of a sequence again.
      ++i;
      continue;
    }
    const char32_t c = Utf8CodePoint(bytes, i, length);
    if (QChar::requiresSurrogates(c)) {
      text += QChar(QChar::highSurrogate(c));
      text += QChar(QChar::lowSurrogate(c));
    } else {
      text += QChar(static_cast<char16_t>(c));
    }
    i += length;
  }
  return text;
}

std::string PathBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    // Pairs must be tested before escapes: U+1F480 is D83D DC80, and its second half alone would
    // read as the escaped byte 0x80.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(c - kEscapeBase);
      continue;
    } else if (QChar::isSurrogate(c)) {
      c = 0xFFFD;
    }
    Encode(c, bytes);
  }
  return bytes;
}

}  // namespace quillfen
