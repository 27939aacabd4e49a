/*
 * Turns the command line and the place the program was started in into one action: open a folder,
 * print help or the version, or report a usage error. One pass over the arguments only gathers
 * what was found. The choice comes after it, so help beats version, version beats an error, and an
 * error beats a named folder. With none of these, the fallback folders are tried in order.
 */
#include "cli/start_rule.h"

#include <optional>
#include <string_view>

#include "cli/option_table.h"
#include "cli/usage_texts.h"
#include "core/folder_argument.h"

namespace quillfen {
namespace {

std::string WithSlash(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

StartAction Error(std::string text) {
  return {.kind = StartAction::Kind::kUsageError, .folder = {}, .error = std::move(text)};
}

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
      // Only the program's own options: any other, a run's included, is unknown to the window.
      const OptionSpec* entry = FindOption(argument);
      if (entry != nullptr && entry->option == Option::kHelp) {
        help = true;
      } else if (entry != nullptr && entry->option == Option::kVersion) {
        version = true;
      } else if (!error) {
        // Only the first error is kept, so the message speaks of the leftmost mistake.
        error = Error(UnknownOptionText(argument));
      }
      continue;
    }
    // The scan goes on after an error, as a later --help or --version still wins; a folder no
    // longer matters by then.
    if (error) continue;
    if (folder) {
      error = Error(std::string(kOneFolderText));
      continue;
    }
    FolderArgument named = FolderFromArgument(argument, place.workingFolder);
    if (named.problem != FolderArgument::Problem::kNone) {
      error = Error(FolderArgumentText(named.problem, argument));
    } else {
      folder = std::move(named.folder);
    }
  }
  if (help) return {.kind = StartAction::Kind::kHelp, .folder = {}, .error = {}};
  if (version) return {.kind = StartAction::Kind::kVersion, .folder = {}, .error = {}};
  if (error) return *error;
  if (folder) return {.kind = StartAction::Kind::kOpen, .folder = *folder, .error = {}};
  if (!place.installed)
    return {.kind = StartAction::Kind::kOpen, .folder = WithSlash(place.programFolder), .error = {}};
  if (!place.lastFolder.empty())
    return {.kind = StartAction::Kind::kOpen, .folder = WithSlash(place.lastFolder), .error = {}};
  if (!place.home.empty()) return {.kind = StartAction::Kind::kOpen, .folder = WithSlash(place.home), .error = {}};
  return {.kind = StartAction::Kind::kOpen, .folder = WithSlash(place.programFolder), .error = {}};
}

// For {quillfen, -reverse, --, -platform} the result is 2: the name and -reverse. Without "--" it
// is argc.
int QtArgumentCount(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--") return i;
  }
  return argc;
}

}  // namespace quillfen
