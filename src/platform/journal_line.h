#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/journal_format.h"

namespace quillfen {

// Appends one line of a journal's shape (journal_format.h) to `text`: its
// fields parted by single spaces, then the line end at End(). A field is a
// word written as it is (a tag, the magic), a number in decimal, or bytes
// escaped (a path, a name).
class JournalLine {
 public:
  explicit JournalLine(std::string& text) : text_(text) {}
  JournalLine(const JournalLine&) = delete;
  JournalLine& operator=(const JournalLine&) = delete;

  JournalLine& Word(std::string_view word) {
    Part();
    text_ += word;
    return *this;
  }
  template <typename Integer>
  JournalLine& Number(Integer value) {
    Part();
    AppendJournalNumber(text_, value);
    return *this;
  }
  JournalLine& Escaped(std::string_view bytes) {
    Part();
    AppendJournalEscaped(text_, bytes);
    return *this;
  }
  void End() { text_ += '\n'; }

 private:
  // Parts the field about to be written from the one before it.
  void Part() {
    if (fields_++ > 0) text_ += ' ';
  }

  std::string& text_;
  std::size_t fields_ = 0;  // written so far on this line
};

}  // namespace quillfen
