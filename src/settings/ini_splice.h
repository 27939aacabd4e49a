#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// Sets `key` in `section` by editing INI text line by line, so that every
// other byte of the text stays as it was: the value on the key's last line
// in the section is replaced, or a line is added after the section's last
// entry, or the section is appended. `storedValue` goes onto the line as
// given. Names compare without regard to ASCII case. Lines end at CR, LF,
// CR LF or a NUL byte.
std::string SpliceIniValue(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view storedValue);

}  // namespace quillfen
