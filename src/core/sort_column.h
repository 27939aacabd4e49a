#pragma once

#include <cstdint>

namespace quillfen {

// What a list is sorted by: the "File Name", "Size" or "Modified" column.
// Code that orders rows switches over it without a default, so a column
// added here and not handled there is a compiler warning.
enum class SortColumn : std::uint8_t { kName, kSize, kModified };

}  // namespace quillfen
