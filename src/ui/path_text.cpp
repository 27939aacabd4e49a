/*
 * Converts between a path's bytes and a QString. PathText asks Utf8SequenceLength at each position
 * and either decodes that many bytes or maps a single byte to a lone surrogate; PathBytes walks
 * the UTF-16 units back to bytes. ShownPathText starts from PathText's result and writes its
 * escapes as ordinary characters, so its text must not be passed to PathBytes.
 */
#include "ui/path_text.h"

#include "text/utf8_sequence.h"

namespace quillfen {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // plus a byte of 0x80..0xFF

// Needs a length of 1 to 4 already checked by Utf8SequenceLength, as it tests nothing itself. For
// E4 B8 AD the lead byte keeps 4, then 0x138, then 0x4E2D.
char32_t Decode(std::string_view bytes, std::size_t i, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  if (length == 1) return byte(0);
  static constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t c = byte(0) & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3F);
  return c;
}

// Does not reject surrogates, so the caller replaces them first.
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

QString Hex(unsigned value, int digits) {
  return QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
}

}  // namespace

QString ShownPathText(std::string_view bytes) {
  const QString text = PathText(bytes);
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The string is indexed from '\a', which is 7: a newline, 10, picks index 3, the 'n'.
    if (u >= '\a' && u <= '\r') {  // the seven with a letter of their own
      shown += QLatin1Char('\\');
      shown += QLatin1Char("abtnvfr"[u - '\a']);
    } else if (u < 0x20 || u == 0x7F) {
      shown += QLatin1String("\\x") + Hex(u, 2);
    } else if (u >= 0x80 && u < 0xA0) {
      shown += QLatin1String("\\u") + Hex(u, 4);
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      shown += QLatin1String("\\x") + Hex(u - kEscapeBase, 2);
    } else {
      shown += c;
    }
  }
  return shown;
}

QString PathText(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
      // Moves on by one byte only, so a well-formed character right after a stray byte is still
      // decoded.
      ++i;
      continue;
    }
    const char32_t c = Decode(bytes, i, length);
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
    // Pairs are tested before the escape range because a real pair's low half can fall inside it:
    // U+1F480 is D83D DC80.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(c - kEscapeBase);
      // The byte goes out raw; Encode would turn the surrogate into three bytes.
      continue;
    } else if (QChar::isSurrogate(c)) {
      c = 0xFFFD;
    }
    Encode(c, bytes);
  }
  return bytes;
}

}  // namespace quillfen
