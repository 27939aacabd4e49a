#pragma once

#include <string>
#include <string_view>

#include "core/result_list.h"

namespace quillfen {

// Which rows of the list an action takes, always in display order.
enum class RowChoice { Selected, All };

// Every chosen row's path, one a line, joined by "\n" with none after the
// last: the text a paste gives, each path as ShellWord writes it (a name
// that is not plain UTF-8 as a $'…' word a shell takes back).
std::string PathLines(const ResultList& list, RowChoice rows);

// A text/uri-list (RFC 2483) of the chosen rows: one file:// URL a line, each
// ended by "\r\n". Relative paths are taken from `workingFolder` (an absolute
// folder). The path's bytes are percent-encoded as they are, so a name that
// is not UTF-8 survives.
std::string UriList(const ResultList& list, RowChoice rows, std::string_view workingFolder);

// The list as a file: per row the raw path bytes, a tab, the byte count in
// decimal and "\n".
std::string ExportBytes(const ResultList& list, RowChoice rows);

// `path` itself when absolute, else `workingFolder` joined with it.
std::string AbsolutePath(std::string_view path, std::string_view workingFolder);

// The folder holding `path` (absolute), with its trailing '/'.
std::string_view ContainingFolder(std::string_view path);

// A file:// URL for an absolute path. Every byte but the unreserved ASCII
// characters and '/' is percent-encoded, in upper-case hex.
std::string FileUri(std::string_view absolutePath);

}  // namespace quillfen
