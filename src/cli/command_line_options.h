#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "actions/row_output.h"
#include "core/sort_column.h"

namespace quillfen {

// What the program does without its window.
enum class CommandLineMode { kList, kTrash, kDelete, kUndo, kPresets, kEmptyLastPass };

struct CommandLineOptions {
  CommandLineMode mode = CommandLineMode::kList;
  std::string folder;  // absolute, ending with '/'
  // In the custom field's syntax, the masks of each --preset after those of
  // --masks; none: the saved choices.
  std::optional<std::string> masks;
  bool subfolders = true;
  bool oneFileSystem = false;  // else as the window's saved choice, when no masks are given
  // Only rows whose project has been idle this many days (0: every row);
  // none given: 0 with masks, else the window's saved choice.
  std::optional<int> idleDays;
  SortColumn sortColumn = SortColumn::kName;
  bool descending = false;
  OutputForm form = OutputForm::kLines;
  bool total = false;
  bool dryRun = false;
  bool yes = false;
  bool keepGoing = false;  // a removal goes past a row that cannot be removed
  bool quiet = false;
};

// The options, or what is wrong with the arguments.
struct ParsedCommandLine {
  std::optional<CommandLineOptions> options;
  std::string error;  // when there are no options: a sentence of cli/usage_texts, or the window's refusal
};

// Whether the arguments (after the program's name) ask for a run without the
// window: one of the modes, or an option only they take, before any "--".
// The options are those of cli/option_table.h, which --help lists too.
bool NamesCommandLineMode(std::span<const std::string> arguments);

// The rule of `quillfen --list | --trash | --delete [OPTIONS] FOLDER`, given
// the arguments after the program's name and the absolute working folder
// that a relative FOLDER is taken from (as the window takes its own).
// Exactly one mode and one folder; "--masks LIST" or "--masks=LIST" (the
// last one given counts), "--sort path|size" and "--idle DAYS" likewise; "-0" and "--json"
// exclude each other, "-0" and "--total" too (nothing but paths goes out);
// "--dry-run", "--yes" and "--keep-going" belong to the two removals (an option given to a
// run it does not apply to is refused, by the table's modes). "--" makes the
// next argument the folder even if it starts with '-'. "--undo" takes no
// folder and no option but --quiet and the output forms ("--sort path", the
// order it has anyway, passes).
ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments, std::string_view workingFolder);

}  // namespace quillfen
