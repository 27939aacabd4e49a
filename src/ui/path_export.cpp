/*
 * Builds one string from chosen rows of a result list: shell words, file URLs or one of the export
 * forms. Each builder hands ForRows a lambda that appends a single row; ForRows picks the rows,
 * reports progress and watches the stop flag, so a stopped build returns the rows appended so far.
 * The rest are small path helpers that keep no state.
 */
#include "ui/path_export.h"

#include <algorithm>

#include "text/ascii_fold.h"
#include "ui/shell_word.h"

namespace quillfen {
namespace {

// Calls `each(row)` for the chosen rows in display order, taking the steps
// `steps` asks for; stops early once its stop flag is set.
template <typename Each>
void ForRows(ChosenRows rows, const BuildSteps& steps, Each each) {
  std::size_t done = 0;
  const auto step = [&] {
    // Counts the row just handled: the first report and the first look at the stop flag come after
    // row 16384, and a list of 100 rows ends without either.
    if (++done % BuildSteps::kStepRows != 0) return true;
    if (steps.progress) steps.progress(done);
    return steps.stop == nullptr || !steps.stop->load(std::memory_order_relaxed);
  };
  const std::size_t size = rows.list.size();
  if (rows.selected == nullptr) {
    for (std::size_t row = 0; row < size; ++row) {
      each(row);
      if (!step()) return;
    }
    return;
  }
  // A selection copied from another list names none of these rows.
  if (rows.selected->size() != size) return;
  // Each search resumes one past the row just handled, which keeps display order and cannot find a
  // row twice.
  for (auto row = rows.selected->FirstSelected(0); row; row = rows.selected->FirstSelected(*row + 1)) {
    each(*row);
    if (!step()) return;
  }
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void AppendFileUri(std::string_view path, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "file://";
  for (const char byte : path) {
    // Where char is signed a byte of 0x80 or more is negative and would index kHex below its
    // start. As unsigned, 0xE4 gives 14 and 4, so "%E4".
    const auto c = static_cast<unsigned char>(byte);
    if (Unreserved(c) || c == '/') {
      out += byte;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}

}  // namespace

std::string PathLines(ChosenRows rows, const BuildSteps& steps) {
  const ResultList& list = rows.list;
  std::string text;
  ForRows(rows, steps, [&](std::size_t row) {
    if (!text.empty()) text += '\n';
    text += ShellWord(list.Path(row));
  });
  return text;
}

std::string UriList(ChosenRows rows, std::string_view workingFolder, const BuildSteps& steps) {
  const ResultList& list = rows.list;
  std::string text;
  ForRows(rows, steps, [&](std::size_t row) {
    const std::string_view path = list.Path(row);
    // An absolute path is encoded straight from the list's bytes; only a relative one needs a
    // joined copy.
    if (path.starts_with('/')) {
      AppendFileUri(path, text);
    } else {
      AppendFileUri(AbsolutePath(path, workingFolder), text);
    }
    text += "\r\n";
  });
  return text;
}

std::string ExportBytes(ChosenRows rows, OutputForm form, const BuildSteps& steps) {
  const ResultList& list = rows.list;
  std::string text;
  ForRows(rows, steps,
          [&](std::size_t row) {
            AppendRow(text, form, list.Path(row), list.Bytes(row), list.Folder(row), list.GuardOf(row), list.Disk(row),
                      list.Facts(row).modified);
          });
  return text;
}

OutputForm ExportFormFor(std::string_view fileName) {
  const auto endsWith = [&](std::string_view suffix) {
    // Keeps the subtraction below from wrapping round for a name shorter than the suffix, where
    // substr would throw.
    if (fileName.size() < suffix.size()) return false;
    const std::string_view tail = fileName.substr(fileName.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
  };
  if (endsWith(".nul")) return OutputForm::kNul;
  if (endsWith(".jsonl") || endsWith(".json")) return OutputForm::kJson;
  return OutputForm::kLines;
}

std::string AbsolutePath(std::string_view path, std::string_view workingFolder) {
  if (path.starts_with('/')) return std::string(path);
  std::string joined(workingFolder);
  // "/home/a" and "b" give "/home/a/b"; the folder "/" already ends in a slash and gives "/b".
  if (!joined.ends_with('/')) joined += '/';
  joined += path;
  return joined;
}

std::string_view ContainingFolder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // For "/a/b" the last slash is at 2, so the first 3 characters, "/a/", are returned. The view
  // points into `path` and must not outlive its bytes.
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string FileUri(std::string_view absolutePath) {
  std::string uri;
  AppendFileUri(absolutePath, uri);
  return uri;
}

}  // namespace quillfen
