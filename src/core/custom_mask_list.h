#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// Cuts a ";"-separated custom mask list into items. Blanks and line breaks
// before an item are skipped; an item ends at ';', CR, LF or the end; quotes
// (single or double) protect what they enclose and stay in the item; empty
// items are dropped; trailing blanks stay on an item (callers trim).
std::vector<std::string> SplitCustomTypes(std::string_view text);

}  // namespace quillfen
