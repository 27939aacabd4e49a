#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillfen {

// One value to set: `value` is stored as one line (see WithIniValues).
struct IniValue {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

// `text` with every value set, by editing it line by line so that every
// other byte stays as it was: the value on a key's last line in its section
// is replaced; a missing key goes after its section's last entry; a missing
// section is appended with its keys, in the order given. Names compare
// without regard to ASCII case; when a key is given twice, the last value
// counts.
//
// Lines end at LF, CR LF, CR or a NUL byte. A line starting with '[' but
// without ']' is neither a section header nor an entry; the keys below it
// stay in the section above. Added lines end the way the text's lines do
// when they all end alike (LF, CR LF or CR), with LF otherwise.
//
// A value ends at its first line break or NUL byte. Blanks around a value
// are not part of it when it is read, nor are one pair of double quotes
// around it, so a value that would lose either is written inside quotes.
std::string WithIniValues(std::string_view text, std::span<const IniValue> values);

}  // namespace quillfen
