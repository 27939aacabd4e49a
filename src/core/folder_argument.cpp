#include "core/folder_argument.h"

#include <optional>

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

}  // namespace

FolderArgument FolderFromArgument(std::string_view argument, std::string_view workingFolder) {
  using Problem = FolderArgument::Problem;
  if (argument.empty()) return {.folder = {}, .problem = Problem::kEmpty};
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
