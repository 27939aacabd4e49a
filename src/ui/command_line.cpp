/*
 * Turns the arguments into a single StartAction, without printing or opening anything itself. One
 * pass over them gathers the flags, the folder and the first error, and the checks after the loop
 * settle which of these counts. The help and version texts are built here too.
 */
#include "ui/command_line.h"

#include <optional>
#include <string_view>

#include "cli/command_line_options.h"
#include "core/folder_argument.h"
#include "version.h"

namespace quillfen {
namespace {

// An empty folder would become "/", so the callers test lastFolder and home for emptiness first.
std::string WithSlash(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

StartAction Error(std::string text) { return {StartAction::Kind::kUsageError, {}, std::move(text)}; }

}  // namespace

StartAction ChooseStartAction(std::span<const std::string> arguments, const StartPlace& place) {
  // Kept rather than returned at once, so that a later --help still wins: "--bad --help" gives the
  // help.
  std::optional<StartAction> error;
  std::optional<std::string> folder;
  bool help = false, version = false, afterDashes = false;
  for (const std::string& argument : arguments) {
    if (!afterDashes && argument == "--") {
      afterDashes = true;
      continue;
    }
    // A lone "-" lands here too and is reported as an unknown option.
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
    // The first error stands; later folders are not even parsed, but the loop still looks for
    // --help and --version.
    if (error) continue;
    if (folder) {
      error = Error("only one folder can be given");
      continue;
    }
    FolderArgument named = FolderFromArgument(argument, place.workingFolder);
    if (!named.error.empty()) {
      error = Error(std::move(named.error));
    } else {
      folder = std::move(named.folder);
    }
  }
  // The order is the precedence: help, version, error, then the folder named.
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
    // The index equals the count of entries before it: in "quillfen -style x -- -reverse" the
    // dashes are argv[3], so Qt sees three.
    if (std::string_view(argv[i]) == "--") return i;
  }
  return argc;
}

std::string HelpText() {
  return "Usage: quillfen [FOLDER]\n"
         "       quillfen --list | --trash | --delete [OPTIONS] FOLDER\n"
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
         "亦接受 Qt 本身的選項，例如 -platform 與 -style。\n"
         "\n" +
         CommandLineHelpText();
}

std::string VersionText() { return "quillfen " QUILLFEN_VERSION "\n"; }

}  // namespace quillfen
