#include "ui/command_line.h"

#include <optional>
#include <string_view>

#include "text/ascii_fold.h"
#include "version.h"

namespace quillfen {
namespace {

std::string WithSlash(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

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

StartAction Error(std::string text) { return {StartAction::Kind::kUsageError, {}, std::move(text)}; }

}  // namespace

StartAction ChooseStartAction(std::span<const std::string> arguments, const StartPlace& place) {
  std::optional<StartAction> error;
  std::optional<std::string> folder;
  bool help = false, version = false, afterDashes = false;
  for (const std::string& argument : arguments) {
    if (!afterDashes && argument == "--") {
      afterDashes = true;
      continue;
    }
    if (!afterDashes && argument.starts_with('-')) {
      if (argument == "--help") {
        help = true;
      } else if (argument == "--version") {
        version = true;
      } else if (!error) {
        error = Error("unknown option '" + argument + "'");
      }
      continue;
    }
    if (error) continue;
    if (folder) {
      error = Error("only one folder can be given");
    } else if (argument.empty()) {
      error = Error("the folder is empty");
    } else if (StartsWithNoCase(argument, "file:")) {
      const auto path = LocalPathOf(argument);
      if (!path) {
        error = Error("not a local folder: '" + argument + "'");
      } else {
        folder = Tidy(*path);
      }
    } else {
      folder = Tidy(argument.starts_with('/') ? argument : place.workingFolder + "/" + argument);
    }
  }
  if (help) return {StartAction::Kind::kHelp, {}, {}};
  if (version) return {StartAction::Kind::kVersion, {}, {}};
  if (error) return *error;
  if (folder) return {StartAction::Kind::kOpen, *folder, {}};
  if (!place.installed) return {StartAction::Kind::kOpen, WithSlash(place.programFolder), {}};
  if (!place.lastFolder.empty()) return {StartAction::Kind::kOpen, WithSlash(place.lastFolder), {}};
  if (!place.home.empty()) return {StartAction::Kind::kOpen, WithSlash(place.home), {}};
  return {StartAction::Kind::kOpen, WithSlash(place.programFolder), {}};
}

int QtArgumentCount(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--") return i;
  }
  return argc;
}

std::string HelpText() {
  return "Usage: quillfen [FOLDER]\n"
         "用法：quillfen [資料夾]\n"
         "\n"
         "Opens the window at FOLDER, a path or a file:// URL. Without it, an installed\n"
         "copy opens at the folder of its last search (or the home folder), a portable\n"
         "copy at its own folder.\n"
         "開啟視窗並顯示「資料夾」（路徑或 file:// 網址）。未指定時，已安裝的程式顯示\n"
         "上次搜尋的資料夾（或個人資料夾），可攜版顯示程式所在的資料夾。\n"
         "\n"
         "  --help     show this text and exit / 顯示此說明後結束\n"
         "  --version  show the version and exit / 顯示版本後結束\n"
         "\n"
         "Qt's own options, such as -platform and -style, are accepted as well.\n"
         "亦接受 Qt 本身的選項，例如 -platform 與 -style。\n";
}

std::string VersionText() { return "quillfen " QUILLFEN_VERSION "\n"; }

}  // namespace quillfen
