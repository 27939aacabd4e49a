#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillfen {

// INI text as the settings store sees it. Section and key names compare
// without regard to ASCII case; bytes are kept as they are, whatever their
// encoding. A value written by this store is read back exactly, except that
// it ends at its first line break or NUL byte (a value is one line).

// The value of `key` in `section`, or nothing when either is missing or the
// text cannot be parsed at all.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// `text` with `key` in `section` set to `value`, every other section, key
// and comment kept. Only the one line changes when that gives the same
// entries as a full parse would; otherwise the text is rebuilt from its parse
// (see RebuildWithIniValue). Nothing when the text cannot be parsed at all.
std::optional<std::string> WithIniValue(std::string_view text, std::string_view section,
                                        std::string_view key, std::string_view value);

// The rebuild: sections, keys, values and the comments placed before them
// are kept, the layout is the parser's own and lines it cannot read are lost.
std::optional<std::string> RebuildWithIniValue(std::string_view text, std::string_view section,
                                               std::string_view key, std::string_view value);

}  // namespace quillfen
