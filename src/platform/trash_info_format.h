#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace quillfen {

// The longest name a trashed item may get, so that its info file's name
// (the name plus ".trashinfo") still fits in one file-name (255 bytes).
inline constexpr std::size_t kTrashNameBytes = 255 - 10;

// Path bytes escaped as in a URI (RFC 2396): letters, digits, "-_.!~*'()"
// and '/' stay, every other byte becomes %XX.
std::string EscapedPath(std::string_view path);

// Local time as "YYYY-MM-DDThh:mm:ss".
std::string DeletionDate(std::time_t when);

// The whole info file.
std::string TrashInfoText(std::string_view escapedPath, std::string_view deletionDate);

// The name an item gets in the trash: `name` itself for attempt 0, otherwise
// with ".N" before its extension (N = attempt); cut short (at a UTF-8
// character boundary, keeping a short extension) to kTrashNameBytes.
std::string TrashName(std::string_view name, std::uint64_t attempt);

}  // namespace quillfen
