#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_line_options.h"

namespace quillfen {

// Each option either program takes.
enum class Option {
  kHelp,
  kVersion,
  kList,
  kTrash,
  kDelete,
  kUndo,
  kEmptyLastPass,
  kMasks,
  kPreset,
  kPresets,
  kNoSubdirs,
  kOneFileSystem,
  kIdle,
  kSort,
  kDesc,
  kNull,
  kJson,
  kTotal,
  kDryRun,
  kYes,
  kKeepGoing,
  kQuiet,
};

// Who reads an option: the start rule (both programs answer it before
// anything else), or the parser of the runs without the window, where it
// names the run or tunes it.
enum class OptionKind { kProgram, kMode, kRun };

// Some of the runs without the window.
struct ModeSet {
  unsigned bits = 0;
  constexpr bool Has(CommandLineMode mode) const { return (bits >> static_cast<unsigned>(mode) & 1U) != 0; }
};

constexpr ModeSet Modes(std::initializer_list<CommandLineMode> modes) {
  ModeSet set;
  for (CommandLineMode mode : modes) set.bits |= 1U << static_cast<unsigned>(mode);
  return set;
}

// What a run's option that takes no value sets: `member` of the options, to
// `to` (which its default is not, so the member tells whether it was given).
struct FlagSetting {
  bool CommandLineOptions::*member = nullptr;
  bool to = true;
};

// One option, as the parsers read it and --help tells of it.
struct OptionSpec {
  Option option;
  OptionKind kind;
  std::string_view name;            // "--masks"
  std::string_view shortName = {};  // "-0"; the same option as `name`
  std::string_view value = {};      // kRun: the value's name in --help ("LIST"); empty: it takes none
  CommandLineMode mode = {};        // kMode: the run it names
  bool folder = false;              // kMode: the run searches a FOLDER given with it
  ModeSet appliesTo = {};           // kRun: the runs it may be given to
  FlagSetting sets = {};            // kRun, no value: what it sets; none: the parser weighs it itself
  // Its lines in --help, '\n' between: the first beside its name, the
  // others under the first. Empty: another option's lines tell of it.
  std::string_view help = {};
};

inline constexpr ModeSet kSearchModes =
    Modes({CommandLineMode::kList, CommandLineMode::kTrash, CommandLineMode::kDelete});
inline constexpr ModeSet kRemovalModes = Modes({CommandLineMode::kTrash, CommandLineMode::kDelete});
inline constexpr ModeSet kEveryMode =
    Modes({CommandLineMode::kList, CommandLineMode::kTrash, CommandLineMode::kDelete, CommandLineMode::kUndo});

// Every option once, in the order --help lists them and the parsers check
// them.
std::span<const OptionSpec> OptionTable();

// The option named exactly `name` (its long or its short name), or none.
const OptionSpec* FindOption(std::string_view name);

// The option of the runs without the window (a mode or a run's option)
// that `argument` names: by its name, or, for one that takes a value, as
// "--name=VALUE". None for anything else, the program's own included.
const OptionSpec* RunOptionNamed(std::string_view argument);

// The names of the modes in `set`, in the table's order, as a sentence
// lists them: "--list、--trash 與 --delete" (with `last` = "與").
std::string ModeNames(ModeSet set, std::string_view last);

}  // namespace quillfen
