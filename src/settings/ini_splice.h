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
// Lines are taken as IniLines takes them. Added lines end the way the
// text's lines do when they all end alike (LF, CR LF or CR), with LF
// otherwise. Values are written in their IniStoredForm.
std::string WithIniValues(std::string_view text, std::span<const IniValue> values);

}  // namespace quillfen
