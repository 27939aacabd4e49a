#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
// that is not plain UTF-8 as a $'…' word a shell takes back).
std::string PathLines(ChosenRows rows, const BuildSteps& steps = {});

// A text/uri-list (RFC 2483) of the chosen rows: one file:// URL a line, each
// ended by "\r\n". Relative paths are taken from `workingFolder` (an absolute
// folder). The path's bytes are percent-encoded as they are, so a name that
// is not UTF-8 survives.
std::string UriList(ChosenRows rows, std::string_view workingFolder, const BuildSteps& steps = {});

// The list as a file: per row the raw path bytes, a tab, the byte count in
// decimal and "\n".
std::string ExportBytes(ChosenRows rows, const BuildSteps& steps = {});

// The same of the list's chosen rows at once, on the calling thread.
inline std::string PathLines(const ResultList& list, RowChoice rows) { return PathLines(ChosenRows(list, rows)); }
inline std::string UriList(const ResultList& list, RowChoice rows, std::string_view workingFolder) {
  return UriList(ChosenRows(list, rows), workingFolder);
}
inline std::string ExportBytes(const ResultList& list, RowChoice rows) { return ExportBytes(ChosenRows(list, rows)); }

// `path` itself when absolute, else `workingFolder` joined with it.
std::string AbsolutePath(std::string_view path, std::string_view workingFolder);

// The folder holding `path` (absolute), with its trailing '/'.
std::string_view ContainingFolder(std::string_view path);

// A file:// URL for an absolute path. Every byte but the unreserved ASCII
// characters and '/' is percent-encoded, in upper-case hex.
std::string FileUri(std::string_view absolutePath);

}  // namespace quillfen
