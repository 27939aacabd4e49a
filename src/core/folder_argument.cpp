#include "core/folder_argument.h"

#include <optional>
#include <utility>

#include "text/ascii_fold.h"

namespace quillfen {
namespace {

// `path` (absolute) without "." components or repeated slashes, ending with '/'.
std::string Tidy(std::string_view path) {
  std::string out = "/";
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    out.append(part).append("/");
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (AsciiUpper(text[i]) != AsciiUpper(head[i])) return false;
  }
  return true;
}

// The path of a local file URL: "file:///p", "file://localhost/p" or
// "file:/p", with its escapes decoded; a query or fragment is not part of
// it. Nothing when the URL names another host or decodes to a NUL byte.
std::optional<std::string> LocalPathOf(std::string_view url) {
  std::string_view rest = url.substr(5);  // after "file:"
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      path.push_back(static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
      i += 2;
    } else {
      path.push_back(rest[i]);  // a stray '%' stands for itself
    }
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}


// A drive's letter and colon at the start of `path`.
bool StartsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && AsciiUpper(path[0]) >= 'A' && AsciiUpper(path[0]) <= 'Z';
}

// The names of `path` appended to `root` (ending with '/'), without "."
// components or repeated separators, ".." taking the name before it away
// (never `root` itself); ending with '/'.
std::string TidyBelow(std::string root, std::string_view path) {
  const std::size_t top = root.size();
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (root.size() > top) root.erase(root.rfind('/', root.size() - 2) + 1);
      continue;
    }
    root.append(part).append("/");
  }
  return root;
}

// The root of an absolute Windows path in the program's form, "C:/" or
// "//server/share/", and how many bytes of `path` it took; nothing when
// `path` has no root of its own.
std::optional<std::pair<std::string, std::size_t>> WindowsRoot(std::string_view path) {
  if (StartsWithDrive(path)) return std::pair{std::string(path.substr(0, 2)) + "/", std::size_t{2}};
  if (!path.starts_with("//")) return std::nullopt;
  const std::size_t server = path.find('/', 2);
  if (server == std::string_view::npos) return std::pair{std::string(path) + "/", path.size()};
  const std::size_t share = path.find('/', server + 1);
  const std::size_t end = share == std::string_view::npos ? path.size() : share;
  return std::pair{std::string(path.substr(0, end)) + "/", end};
}

std::string Joined(std::string_view folder, std::string_view relative) {
  std::string joined(folder);
  joined.append("/").append(relative);
  return joined;
}

FolderArgument WindowsFolder(std::string_view argument, std::string_view workingFolder) {
  using Problem = FolderArgument::Problem;
  std::string path;
  if (StartsWithNoCase(argument, "file:")) {
    const auto local = LocalPathOf(argument);
    if (!local) return {.folder = {}, .problem = Problem::kNotLocal};
    // "file:///C:/src" names "C:/src".
    path = local->size() >= 3 && StartsWithDrive(std::string_view(*local).substr(1)) ? local->substr(1) : *local;
  } else {
    path = argument;
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // The long-path prefixes name what the path after them names.
  if (path.starts_with("//?/UNC/") || path.starts_with("//./UNC/")) {
    path.replace(0, 8, "//");
  } else if (path.starts_with("//?/") || path.starts_with("//./")) {
    path.erase(0, 4);
  }
  std::string working(workingFolder);
  for (char& c : working) {
    if (c == '\\') c = '/';
  }
  std::string_view rest = path;
  const auto workingRoot = WindowsRoot(working);
  const std::string_view workingBelow =
      workingRoot ? std::string_view(working).substr(workingRoot->second) : std::string_view();
  if (const auto own = WindowsRoot(rest)) {
    rest.remove_prefix(own->second);
    // "c:src" is relative to the drive's working folder, which only the
    // working folder's own drive is known to have; another drive's is its root.
    const bool driveRelative = StartsWithDrive(path) && !rest.empty() && rest.front() != '/';
    if (driveRelative && StartsWithDrive(working) && AsciiUpper(working[0]) == AsciiUpper(path[0]))
      return {.folder = TidyBelow(own->first, Joined(workingBelow, rest)), .problem = Problem::kNone};
    return {.folder = TidyBelow(own->first, rest), .problem = Problem::kNone};
  }
  // "\src" is below the working folder's root; "src" below the working
  // folder. A working folder without a drive, "\work", is the current
  // drive's, which Win32 fills in: the folder stays rooted at '/' too.
  const std::string root = workingRoot ? workingRoot->first : working.starts_with('/') ? "/" : "";
  if (root.empty()) return {.folder = {}, .problem = Problem::kNotLocal};
  if (rest.starts_with('/')) return {.folder = TidyBelow(root, rest), .problem = Problem::kNone};
  const std::string_view below = workingRoot ? workingBelow : std::string_view(working);
  return {.folder = TidyBelow(root, Joined(below, rest)), .problem = Problem::kNone};
}

}  // namespace

FolderArgument FolderFromArgument(std::string_view argument, std::string_view workingFolder, PathForm form) {
  using Problem = FolderArgument::Problem;
  if (argument.empty()) return {.folder = {}, .problem = Problem::kEmpty};
  if (form == PathForm::kWindows) return WindowsFolder(argument, workingFolder);
  if (StartsWithNoCase(argument, "file:")) {
    const auto path = LocalPathOf(argument);
    if (!path) return {.folder = {}, .problem = Problem::kNotLocal};
    return {.folder = Tidy(*path), .problem = Problem::kNone};
  }
  if (argument.starts_with('/')) return {.folder = Tidy(argument), .problem = Problem::kNone};
  std::string path(workingFolder);
  path.append("/").append(argument);
  return {.folder = Tidy(path), .problem = Problem::kNone};
}

}  // namespace quillfen
