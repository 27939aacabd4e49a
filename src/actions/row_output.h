#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_table.h"
#include "core/guard_table.h"
#include "platform/row_facts.h"

namespace quillfen {

// How a list of rows is written, by the command line to its standard output
// and by the window to an exported file: a line each (the bytes, a tab, the
// path as ShownName writes it), the path's exact bytes ended by a NUL, or a
// JSON object a line. Each form reads back to every row's exact bytes.
enum class OutputForm { kLines, kNul, kJson };

// Appends one row to `out` in `form`: "BYTES\tPATH\n" with the path as
// ShownName (actions/shown_name.h) shows it, so that a name holding a tab or
// a newline stays on its line; the path's raw bytes and a NUL; or
// {"path":…,"bytes":…} and a line break, the path as AppendJsonString
// (actions/json_object.h) writes it. A folder's row is one whose path ends
// with '/', which every form keeps; in JSON it adds
// "folder":true and, when `contents` is given (a search's row), what it
// holds: "files":N,"folders":M,"mount":true|false, and "evidence":[…] when a
// condition of its mask held or its Git repository ignores it (EvidenceWords).
// A file's row has none of these keys. A guarded row, file or folder, adds
// "guard":GuardKey(guard). A row whose modification time is known (every
// search's) ends with "modified":SECONDS (since 1970) and
// "modified_utc":"YYYY-MM-DDTHH:MM:SSZ", the text only for the years 0000 to
// 9999 that it can write. The lines and NUL forms never show the time.
// The evidence a folder row was listed on, as JSON's "evidence" names it:
// "cachedir-tag", "git-ignored", then "marker:NAME" for each marker found.
std::vector<std::string> EvidenceWords(const FolderEvidence& evidence);

// `disk`, where known, is what the row takes on disk: JSON's "disk", after
// "bytes"; the other forms leave it out.
void AppendRow(std::string& out, OutputForm form, std::string_view path, std::uint64_t bytes,
               const FolderContents* contents = nullptr, Guard guard = Guard::None,
               std::optional<std::uint64_t> disk = std::nullopt, std::int64_t modified = kUnknownModified);

// A time in seconds since 1970 as ISO 8601 in UTC, "2026-12-31T23:59:59Z";
// empty outside the years 0000 to 9999.
std::string UtcText(std::int64_t seconds);

// The JSON word for why a row is guarded: "tracked" (by its Git repository,
// or holding a file it tracks), "own-git", "keep-file", "index-unread" (in a
// repository whose index could not be read); empty for none.
std::string_view GuardKey(Guard guard);

// Appends the closing line of --total, counting as the window's status line
// does: "BYTES\t共 N 個檔案", or "BYTES\t共 N 個檔案與 M 個資料夾" where
// folder rows were written (a path starts with '/', so the line cannot be
// taken for a row); or {"files":N,"folders":M,"bytes":B}. The NUL form has
// none.
// With `disk`, the JSON total says it too ("disk" after "bytes"); the line
// keeps its two fields.
void AppendTotal(std::string& out, OutputForm form, std::uint64_t files, std::uint64_t folders, std::uint64_t bytes,
                 std::optional<std::uint64_t> disk = std::nullopt);

}  // namespace quillfen
