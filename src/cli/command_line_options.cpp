#include "cli/command_line_options.h"

#include <charconv>

#include "actions/search_texts.h"
#include "cli/option_table.h"
#include "cli/usage_texts.h"
#include "core/custom_mask_list.h"
#include "core/debug_check.h"
#include "core/folder_argument.h"
#include "core/preset_table.h"
#include "settings/user_choices.h"
#include "text/blank_trim.h"

namespace quillfen {
namespace {

ParsedCommandLine Error(std::string text) { return {.options = std::nullopt, .error = std::move(text)}; }

// Whether a mask list names no mask at all. The window searches such a
// list as "*.*", every file; from a script that is far more likely an empty
// variable than a wish to remove everything.
bool NoMask(std::string_view list) {
  // A list that splits into no items skips the loop and counts as naming no mask, as does one
  // whose items are all blank.
  for (const std::string& item : SplitCustomTypes(list)) {
    if (!TrimControlsAndSpaces(item).empty()) return false;
  }
  return true;
}

// Whether `options` ask for what `entry` asks for: what a run it does not
// apply to refuses. The last --sort counts, so "--sort path", the order
// every run has, asks for nothing.
bool Asks(const OptionSpec& entry, const CommandLineOptions& options) {
  if (entry.sets.member != nullptr) return options.*entry.sets.member == entry.sets.to;
  switch (entry.option) {
    case Option::kMasks:
    case Option::kPreset:
      return options.masks.has_value();
    case Option::kSort:
      return options.sortColumn != SortColumn::kName;
    case Option::kIdle:
      return options.idleDays.value_or(0) != 0;
    case Option::kNull:
      return options.form == OutputForm::kNul;
    case Option::kJson:
      return options.form == OutputForm::kJson;
    default:
      QUILLFEN_ASSERT(entry.kind != OptionKind::kRun);  // each run's option is weighed above
      return false;
  }
}

// Whole days in decimal digits alone, within the range Setting.ini keeps.
std::optional<int> ParseIdleDays(std::string_view text) {
  int days = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size() ||
      days > kMaxIdleDays)
    return std::nullopt;
  return days;
}

}  // namespace

bool NamesCommandLineMode(std::span<const std::string> arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (RunOptionNamed(argument) != nullptr) return true;
  }
  return false;
}

ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments, std::string_view workingFolder) {
  CommandLineOptions options;
  const OptionSpec* mode = nullptr;
  std::optional<std::string> folder;
  bool nul = false, json = false, afterDashes = false;
  std::optional<std::string> masks;
  std::string presetMasks;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (afterDashes || argument == "-" || !argument.starts_with('-')) {
      if (folder) return Error(std::string(kOneFolderText));
      folder = argument;
      continue;
    }
    if (argument == "--") {
      afterDashes = true;
      continue;
    }
    const OptionSpec* entry = RunOptionNamed(argument);
    if (entry == nullptr) return Error(UnknownOptionText(argument));
    if (entry->kind == OptionKind::kMode) {
      if (mode && mode != entry) return Error(NotTogetherText(mode->name, entry->name));
      mode = entry;
      options.mode = entry->mode;
      continue;
    }
    std::string value;
    if (!entry->value.empty()) {
      if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return Error(NeedsValueText(entry->name, entry->value));
      }
    }
    if (entry->sets.member != nullptr) {
      options.*entry->sets.member = entry->sets.to;
      continue;
    }
    switch (entry->option) {
      case Option::kMasks:
        if (NoMask(value)) return Error(std::string(kNoMaskText));
        masks = std::move(value);
        break;
      case Option::kPreset:
        for (std::size_t start = 0;;) {
          const std::size_t comma = value.find(',', start);
          const std::string_view name = std::string_view(value).substr(start, comma - start);
          const Preset* preset = FindPreset(name);
          if (preset == nullptr) return Error(UnknownPresetText(name, PresetNames()));
          if (!presetMasks.empty()) presetMasks += ';';
          presetMasks += preset->masks;
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
        break;
      case Option::kSort:
        if (value == "path") {
          options.sortColumn = SortColumn::kName;
        } else if (value == "size") {
          options.sortColumn = SortColumn::kSize;
        } else if (value == "modified") {
          options.sortColumn = SortColumn::kModified;
        } else {
          return Error(SortValueText(value));
        }
        break;
      case Option::kIdle:
        options.idleDays = ParseIdleDays(value);
        if (!options.idleDays) return Error(IdleValueText(value, kMaxIdleDays));
        break;
      case Option::kNull:
        nul = true;
        break;
      case Option::kJson:
        json = true;
        break;
      default:
        // The program's options and the modes never come here, and the
        // table sets every other flag above.
        QUILLFEN_ASSERT(false);
        break;
    }
  }
  if (!mode) return Error(NoModeText(ModeNames(kEveryMode, "或")));
  if (!presetMasks.empty()) masks = masks ? *masks + ";" + presetMasks : presetMasks;
  options.masks = std::move(masks);
  if (nul && json) return Error(NotTogetherText("-0", "--json"));
  if (nul && options.total) return Error(std::string(kNulWithTotalText));
  options.form = nul ? OutputForm::kNul : json ? OutputForm::kJson : OutputForm::kLines;
  // --undo puts back the last trash pass, wherever that was.
  if (!mode->folder && folder) return Error(TakesNoFolderText(mode->name));
  for (const OptionSpec& entry : OptionTable()) {
    if (entry.kind != OptionKind::kRun || entry.appliesTo.Has(options.mode) || !Asks(entry, options)) continue;
    if (options.mode == CommandLineMode::kUndo) return Error(std::string(kUndoOptionsText));
    return Error(BelongsToText(entry.name, ModeNames(entry.appliesTo, "與")));
  }
  if (!mode->folder) return {.options = std::move(options), .error = {}};
  // The window's own refusal when it has no folder to search.
  if (!folder || folder->empty()) return Error(std::string(kNoFolderMessage));
  FolderArgument named = FolderFromArgument(*folder, workingFolder);
  if (named.problem != FolderArgument::Problem::kNone) return Error(FolderArgumentText(named.problem, *folder));
  options.folder = std::move(named.folder);
  return {.options = std::move(options), .error = {}};
}

}  // namespace quillfen
