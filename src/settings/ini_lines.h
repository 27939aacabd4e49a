#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillfen {

// What a line of Setting.ini is. The reader (IniLookup), the editor
// (WithIniValues) and the size bound (WholeLinesWithin) all take lines from
// here, so a value the editor writes is the value the reader finds.
//
// A line ends at LF, CR LF, CR or a NUL byte. Blanks are spaces and tabs. A
// line whose first non-blank byte is ';' or '#' is a comment. One whose first
// non-blank byte is '[' is a section header when a ']' follows on the line
// (the name lies between them, blanks around it cut; the rest of the line is
// ignored); without ']' it is neither header nor entry, and the keys below it
// stay in the section above. Any other line with an '=' after a non-empty
// key is an entry; lines without one count for nothing.
struct IniLine {
  enum class Kind { kBlank, kComment, kSection, kEntry, kNeither };
  Kind kind = Kind::kNeither;
  std::size_t begin = 0;     // offset of the line's first byte in the text
  std::size_t end = 0;       // offset just past its last byte, before its line end
  std::string_view lineEnd;  // "\n", "\r\n", "\r", a NUL, or empty for a last line without one
  // kSection: the section's name; kEntry: the key. Blanks around it are cut.
  std::string_view name;
  // kEntry: offset of the value, after the blanks that follow '='; the value
  // as it stands runs from there to `end` (see IniValueAsRead).
  std::size_t valueBegin = 0;
};

// The lines of an INI text in order, after a UTF-8 byte order mark at its
// start (one anywhere else is an ordinary byte). A text that ends with a
// line end has no empty line after it.
class IniLines {
 public:
  explicit IniLines(std::string_view text);

  // The next line; nothing after the last.
  std::optional<IniLine> Next();

  // Where the first line starts: 3 after a byte order mark, else 0.
  std::size_t start() const noexcept { return start_; }

 private:
  std::string_view text_;
  std::size_t start_;
  std::size_t pos_;
};

// The bytes that end a line.
inline constexpr std::string_view kIniLineEnds("\r\n\0", 3);

// A value as it is read from the bytes after an entry's '=' (leading blanks
// already skipped): trailing blanks cut, then one pair of enclosing double
// quotes removed.
std::string_view IniValueAsRead(std::string_view stored);

// The form to store `value` in so that it reads back as itself, as far as
// one line can hold it: cut at its first line end, and put in double quotes
// when reading would otherwise cut blanks from its ends or strip quotes off it.
std::string IniStoredForm(std::string_view value);

// The longest start of `text` that is at most `limit` bytes and ends just
// after a line end; all of `text` when it fits. A CR whose LF lies past the
// limit ends no whole line.
std::string_view WholeLinesWithin(std::string_view text, std::size_t limit);

}  // namespace quillfen
