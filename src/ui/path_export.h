#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "actions/row_output.h"
#include "core/result_list.h"

namespace quillfen {

// Which rows of the list an action takes, always in display order.
enum class RowChoice { Selected, All };

// The rows an action takes, in display order: those `selected` holds, or
// every row of `list` when it is null. A copy of the list's selection taken
// when the action began lets the selection change while the text is built
// on another thread.
struct ChosenRows {
  const ResultList& list;
  const RowSelection* selected = nullptr;

  ChosenRows(const ResultList& rows, RowChoice choice)
      : list(rows), selected(choice == RowChoice::Selected ? &rows.Selection() : nullptr) {}
  ChosenRows(const ResultList& rows, const RowSelection* selection) : list(rows), selected(selection) {}
};

// How a long text is built: every kStepRows rows it tells `progress` the rows
// done so far and gives up, returning what it has, once `stop` is set.
struct BuildSteps {
  static constexpr std::size_t kStepRows = 16384;
  const std::atomic<bool>* stop = nullptr;
  std::function<void(std::size_t rowsDone)> progress;
};

// Every chosen row's path, one a line, joined by "\n" with none after the
// last: the text a paste gives, each path as ShellWord writes it (a name
// that cannot stand on a line, or would read as another, as a $'…' word a
// shell takes back). Always well-formed UTF-8.
std::string PathLines(ChosenRows rows, const BuildSteps& steps = {});

// A text/uri-list (RFC 2483) of the chosen rows: one file:// URL a line, each
// ended by "\r\n". Relative paths are taken from `workingFolder` (an absolute
// folder). The path's bytes are percent-encoded as they are, so a name that
// is not UTF-8 survives.
std::string UriList(ChosenRows rows, std::string_view workingFolder, const BuildSteps& steps = {});

// The list as a file, in one of the command line's own forms and by the
// very code it writes them with (AppendRow, actions/row_output.h): per row
// the byte count, a tab and the path as ShownName shows it; the exact path
// bytes, each ended by a NUL; or a JSON object a line, with a folder row's
// contents.
std::string ExportBytes(ChosenRows rows, OutputForm form, const BuildSteps& steps = {});

// The form an exported file is written in, by its name's suffix: ".nul"
// NUL-terminated paths, ".jsonl" or ".json" JSON lines (ASCII letters in any
// case), any other the lines of bytes and paths.
OutputForm ExportFormFor(std::string_view fileName);

// The same of the list's chosen rows at once, on the calling thread.
inline std::string PathLines(const ResultList& list, RowChoice rows) { return PathLines(ChosenRows(list, rows)); }
inline std::string UriList(const ResultList& list, RowChoice rows, std::string_view workingFolder) {
  return UriList(ChosenRows(list, rows), workingFolder);
}
inline std::string ExportBytes(const ResultList& list, RowChoice rows, OutputForm form) {
  return ExportBytes(ChosenRows(list, rows), form);
}

// `path` itself when absolute, else `workingFolder` joined with it.
std::string AbsolutePath(std::string_view path, std::string_view workingFolder);

// The folder holding `path` (absolute), with its trailing '/'.
std::string_view ContainingFolder(std::string_view path);

// A file:// URL for an absolute path. Every byte but the unreserved ASCII
// characters and '/' is percent-encoded, in upper-case hex.
std::string FileUri(std::string_view absolutePath);

}  // namespace quillfen
