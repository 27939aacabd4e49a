#pragma once

#include <string>
#include <string_view>

#include "platform/path_form.h"

namespace quillfen {

// The one way both front ends show a name (or a path) to a person: as UTF-8
// on one line, where no name reads as another and every byte can be read
// back. Well-formed characters stay as they are, except:
//   - a backslash is doubled ("\\"), so that an escape below is never the
//     name's own text;
//   - the C0 controls and DEL take their C escape: "\a" "\b" "\t" "\n" "\v"
//     "\f" "\r", else "\x1b";
//   - the C1 controls, the bidi controls (U+061C, U+200E, U+200F,
//     U+202A..U+202E, U+2066..U+2069), the zero-width characters
//     (U+200B..U+200D, U+2060, U+FEFF) and the line and paragraph separators
//     (U+2028, U+2029) are "\u" and four hex digits, so that no name turns
//     the text around it, hides a character or breaks a line;
//   - a byte that is not part of well-formed UTF-8 is "\x" and two hex digits.
// Hex digits are lower case. For display and line-based output only: the
// machine forms (NUL-separated, JSON) keep the exact bytes.
// A path is shown in the system's form (platform/path_form.h): on Windows
// each '/' as '', which no Windows name holds, so a backslash is never
// doubled there. Known limit: a '' between names can then read as the
// start of an escape (a name beginning "x1b"); the machine forms are exact.
std::string ShownName(std::string_view bytes, PathForm form = kSystemPathForm);
void AppendShownName(std::string& out, std::string_view bytes, PathForm form = kSystemPathForm);

// Whether the character `c` is one ShownName writes as "\uXXXX".
bool ShownEscaped(char32_t c);

}  // namespace quillfen
