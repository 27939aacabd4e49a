#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/command_line_options.h"

namespace quillfen {

// Appends one row to `out` in `form`: "BYTES\tPATH\n" with the path's raw
// bytes; the path and a NUL; or {"path":…,"bytes":…} and a line break, with
// "folder":true for a folder's row (its path ends with '/').
void AppendRow(std::string& out, OutputForm form, std::string_view path, std::uint64_t bytes);

// Appends the closing line of --total: "BYTES\ttotal: N files, M folders"
// (it starts where a path would, and a path starts with '/'), or
// {"files":N,"folders":M,"bytes":B}. The NUL form has none.
void AppendTotal(std::string& out, OutputForm form, std::uint64_t files, std::uint64_t folders, std::uint64_t bytes);

// Appends `bytes` as a JSON string, quotes included: well-formed UTF-8 as it
// is, every other byte as the lone surrogate U+DC00 + byte (\udc80..\udcff),
// the window's lossless mapping, so that no byte of a name is lost.
void AppendJsonString(std::string& out, std::string_view bytes);

}  // namespace quillfen
