#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// A path as a plain-text copy gives it: as it is when it is well-formed
// UTF-8 without control characters; otherwise as a shell's $'…' word
// (bash, zsh, ksh), where a byte that is not UTF-8 or a control character
// is "\xHH" and a backslash or a quote is escaped, so that pasting it into a
// shell names the very file.
std::string ShellWord(std::string_view path);

}  // namespace quillfen
