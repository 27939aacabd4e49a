#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// A path as a plain-text copy gives it, one a line. A path stands as it is
// unless it cannot stand on a line or would read as another: when it is not
// well-formed UTF-8, or holds a control character (C0, DEL, C1) or a
// character ShownName escapes (bidi controls, zero-width characters, line
// separators), or begins with "$'" itself, it is written whole as a shell's
// $'…' word (bash, zsh, ksh), where each byte of those characters, and each
// byte that is not UTF-8, is "\xHH", and a backslash or a quote is escaped.
// So a line that begins with "$'" is always such a word, every other line
// is the path's own bytes, and pasting a word into a shell names the very
// file.
std::string ShellWord(std::string_view path);

}  // namespace quillfen
