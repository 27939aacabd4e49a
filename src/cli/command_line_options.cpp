#include "cli/command_line_options.h"

#include <array>

#include "core/custom_mask_list.h"
#include "core/folder_argument.h"
#include "core/search_refusals.h"
#include "text/blank_trim.h"

namespace quillfen {
namespace {

constexpr std::array<std::string_view, 4> kModes = {"--list", "--trash", "--delete", "--undo"};

// The options that take no value, and those that take one (also as
// "--option=VALUE").
constexpr std::array<std::string_view, 9> kFlags = {"--no-subdirs", "--desc",    "-0",    "--null", "--json",
                                                    "--total",      "--dry-run", "--yes", "--quiet"};
constexpr std::array<std::string_view, 2> kValued = {"--masks", "--sort"};

bool OneOf(std::string_view argument, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    if (argument == name) return true;
  }
  return false;
}

// The option's name without "=VALUE".
std::string_view NameOf(std::string_view argument) { return argument.substr(0, argument.find('=')); }

ParsedCommandLine Error(std::string text) { return {std::nullopt, std::move(text)}; }

// Whether a mask list names no mask at all. The window searches such a
// list as "*.*", every file; from a script that is far more likely an empty
// variable than a wish to remove everything.
bool NoMask(std::string_view list) {
  for (const std::string& item : SplitCustomTypes(list)) {
    if (!TrimControlsAndSpaces(item).empty()) return false;
  }
  return true;
}

}  // namespace

bool NamesCommandLineMode(std::span<const std::string> arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (OneOf(argument, kModes) || OneOf(argument, kFlags) || OneOf(NameOf(argument), kValued)) return true;
  }
  return false;
}

ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments, std::string_view workingFolder) {
  CommandLineOptions options;
  std::optional<std::string_view> mode;
  std::optional<std::string> folder;
  bool nul = false, json = false, afterDashes = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (afterDashes || argument == "-" || !argument.starts_with('-')) {
      if (folder) return Error("only one folder can be given");
      folder = argument;
      continue;
    }
    if (argument == "--") {
      afterDashes = true;
      continue;
    }
    if (OneOf(argument, kModes)) {
      if (mode && *mode != argument) return Error(std::string(*mode) + " and " + argument + " cannot be used together");
      mode = argument;
      options.mode = argument == "--list"    ? CommandLineMode::kList
                     : argument == "--trash" ? CommandLineMode::kTrash
                     : argument == "--undo"  ? CommandLineMode::kUndo
                                             : CommandLineMode::kDelete;
      continue;
    }
    const std::string_view name = NameOf(argument);
    if (OneOf(name, kValued)) {
      std::string value;
      if (name.size() < argument.size()) {
        value = argument.substr(name.size() + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return Error("option '" + argument + "' needs a value");
      }
      if (name == "--masks") {
        if (NoMask(value)) return Error("--masks needs at least one mask ('*.*' for every file)");
        options.masks = std::move(value);
      } else if (value == "path") {
        options.sortColumn = SortColumn::kName;
      } else if (value == "size") {
        options.sortColumn = SortColumn::kSize;
      } else {
        return Error("--sort takes 'path' or 'size', not '" + value + "'");
      }
      continue;
    }
    if (argument == "--no-subdirs") {
      options.subfolders = false;
    } else if (argument == "--desc") {
      options.descending = true;
    } else if (argument == "-0" || argument == "--null") {
      nul = true;
    } else if (argument == "--json") {
      json = true;
    } else if (argument == "--total") {
      options.total = true;
    } else if (argument == "--dry-run") {
      options.dryRun = true;
    } else if (argument == "--yes") {
      options.yes = true;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else {
      return Error("unknown option '" + argument + "'");
    }
  }
  if (!mode) return Error("--list, --trash, --delete or --undo must be given");
  if (nul && json) return Error("-0 and --json cannot be used together");
  if (nul && options.total) return Error("-0 and --total cannot be used together: -0 writes nothing but paths");
  if (options.mode == CommandLineMode::kList && (options.dryRun || options.yes)) {
    return Error(std::string(options.dryRun ? "--dry-run" : "--yes") + " belongs to --trash and --delete");
  }
  options.form = nul ? OutputForm::kNul : json ? OutputForm::kJson : OutputForm::kLines;
  if (options.mode == CommandLineMode::kUndo) {
    // It puts back the last trash pass, wherever that was.
    if (folder) return Error("--undo takes no folder");
    if (options.masks || !options.subfolders || options.descending || options.total || options.dryRun ||
        options.yes || options.sortColumn != SortColumn::kName) {
      return Error("--undo takes no option but --quiet, -0 and --json");
    }
    return {std::move(options), {}};
  }
  // The window's own refusal when it has no folder to search.
  if (!folder || folder->empty()) return Error(std::string(kNoFolderMessage));
  FolderArgument named = FolderFromArgument(*folder, workingFolder);
  if (!named.error.empty()) return Error(std::move(named.error));
  options.folder = std::move(named.folder);
  return {std::move(options), {}};
}

std::string CommandLineHelpText() {
  return "Without the window:\n"
         "不開視窗：\n"
         "  quillfen --list   [OPTIONS] FOLDER  print what a search of FOLDER lists\n"
         "  quillfen --trash  [OPTIONS] FOLDER  search, then move every row to the trash\n"
         "  quillfen --delete [OPTIONS] FOLDER  search, then delete every row for good\n"
         "                                     (asks on a terminal; without one needs --yes)\n"
         "  quillfen --undo                    put back the files of the last trash pass\n"
         "                                     (of --trash or of the window's 刪除)\n"
         "\n"
         "  --masks LIST       masks as in the custom field, e.g. '*.o;target/;!.git/'\n"
         "                     (NAME/ lists folders whole, !NAME/ is never entered);\n"
         "                     without it, the masks the window's saved choices tick\n"
         "  --no-subdirs       search FOLDER itself only\n"
         "  --sort path|size   the order of the rows (path by default); --desc reverses it\n"
         "  -0, --null         the paths alone, each ended by a NUL (for xargs -0)\n"
         "  --json             one JSON object a line: path, bytes (bytes that are not\n"
         "                     UTF-8 become U+DC80..U+DCFF); a folder's row adds\n"
         "                     \"folder\":true, files, folders and mount\n"
         "  --total            one last line with the bytes and the count, as the\n"
         "                     window's status line says it: 共 N 個檔案[與 M 個資料夾]\n"
         "  --dry-run          --trash, --delete: print what would go, touch nothing\n"
         "  --yes              --delete: do not ask\n"
         "  --quiet            no progress and no summary on stderr\n"
         "\n"
         "Rows go to stdout (bytes, a tab, the path; a folder's ends in '/'); progress\n"
         "goes to stderr when it is a terminal. --trash and --delete print the rows they\n"
         "removed.\n"
         "清單寫到標準輸出；標準錯誤為終端機時於其上顯示進度。\n"
         "\n"
         "Exit status / 結束代碼:\n"
         "  0    rows found (and, for a removal, every one removed; for --undo, every\n"
         "       file put back)\n"
         "  1    nothing found, the question answered no, or nothing to undo\n"
         "  2    a usage error, a folder that cannot be searched, or output that cannot be\n"
         "       written\n"
         "  3    a removal stopped at a file it could not remove, or an undo left files\n"
         "       in the trash\n"
         "  130  stopped by Ctrl+C (after the current file; what was removed stays removed);\n"
         "       129 and 143 for SIGHUP and SIGTERM, which stop alike\n"
         "\n"
         "Examples / 範例:\n"
         "  quillfen --list --masks '*.o;__pycache__/' ~/src\n"
         "  quillfen --list -0 ~/src | xargs -0 ls -l\n"
         "  quillfen --trash --masks '*.pyc' .\n";
}

}  // namespace quillfen
