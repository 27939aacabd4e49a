#pragma once

#include <charconv>
#include <string>

namespace quillfen {

// Appends `value` in decimal, a '-' before a negative one: the form every
// file and output of ours writes a number in, whatever the locale.
template <typename Integer>
void AppendDecimal(std::string& out, Integer value) {
  char digits[24];  // enough for any 64-bit value and its sign
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace quillfen
