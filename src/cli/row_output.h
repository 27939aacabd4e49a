#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/command_line_options.h"
#include "core/folder_table.h"

namespace quillfen {

// Appends one row to `out` in `form`: "BYTES\tPATH\n" with the path's raw
// bytes; the path and a NUL; or {"path":…,"bytes":…} and a line break, the
// path as AppendJsonString (cli/json_object.h) writes it. A folder's row is
// one whose path ends with '/', which every form keeps; in JSON it adds
// "folder":true and, when `contents` is given (a search's row), what it
// holds: "files":N,"folders":M,"mount":true|false. A file's row has none of
// these keys.
void AppendRow(std::string& out, OutputForm form, std::string_view path, std::uint64_t bytes,
               const FolderContents* contents = nullptr);

// Appends the closing line of --total, counting as the window's status line
// does: "BYTES\t共 N 個檔案", or "BYTES\t共 N 個檔案與 M 個資料夾" where
// folder rows were written (a path starts with '/', so the line cannot be
// taken for a row); or {"files":N,"folders":M,"bytes":B}. The NUL form has
// none.
void AppendTotal(std::string& out, OutputForm form, std::uint64_t files, std::uint64_t folders, std::uint64_t bytes);

}  // namespace quillfen
