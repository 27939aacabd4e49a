#include "cli/option_table.h"

#include <array>
#include <vector>

namespace quillfen {
namespace {

constexpr auto kOptionTable = [] {
  using K = OptionKind;
  using M = CommandLineMode;
  using O = Option;
  return std::to_array<OptionSpec>({
      {.option = O::kHelp, .kind = K::kProgram, .name = "--help", .help = "show this text and exit / 顯示此說明後結束"},
      {.option = O::kVersion,
       .kind = K::kProgram,
       .name = "--version",
       .help = "show the version and exit / 顯示版本後結束"},

      {.option = O::kList,
       .kind = K::kMode,
       .name = "--list",
       .mode = M::kList,
       .folder = true,
       .help = "print what a search of FOLDER lists"},
      {.option = O::kTrash,
       .kind = K::kMode,
       .name = "--trash",
       .mode = M::kTrash,
       .folder = true,
       .help = "search, then move every row to the trash"},
      {.option = O::kDelete,
       .kind = K::kMode,
       .name = "--delete",
       .mode = M::kDelete,
       .folder = true,
       .help = "search, then delete every row for good\n"
               "(asks on a terminal; without one needs --yes)"},
      {.option = O::kUndo,
       .kind = K::kMode,
       .name = "--undo",
       .mode = M::kUndo,
       .help = "put back the files of the last trash pass\n"
               "(of --trash or of the window's 刪除)"},

      {.option = O::kMasks,
       .kind = K::kRun,
       .name = "--masks",
       .value = "LIST",
       .appliesTo = kSearchModes,
       .help = "masks as in the custom field, e.g. '*.o;target/;!.git/'\n"
               "(NAME/ lists folders whole, !NAME/ is never entered);\n"
               "without it, the masks the window's saved choices tick"},
      {.option = O::kNoSubdirs,
       .kind = K::kRun,
       .name = "--no-subdirs",
       .appliesTo = kSearchModes,
       .sets = {.member = &CommandLineOptions::subfolders, .to = false},
       .help = "search FOLDER itself only"},
      {.option = O::kSort,
       .kind = K::kRun,
       .name = "--sort",
       .value = "path|size",
       .appliesTo = kSearchModes,
       .help = "the order of the rows (path by default); --desc reverses it"},
      {.option = O::kDesc,
       .kind = K::kRun,
       .name = "--desc",
       .appliesTo = kSearchModes,
       .sets = {.member = &CommandLineOptions::descending}},
      {.option = O::kNull,
       .kind = K::kRun,
       .name = "--null",
       .shortName = "-0",
       .appliesTo = kEveryMode,
       .help = "the paths alone, each ended by a NUL (for xargs -0)"},
      {.option = O::kJson,
       .kind = K::kRun,
       .name = "--json",
       .appliesTo = kEveryMode,
       .help = "one JSON object a line: path, bytes (bytes that are not\n"
               "UTF-8 become U+DC80..U+DCFF); a folder's row adds\n"
               "\"folder\":true, files, folders and mount"},
      {.option = O::kTotal,
       .kind = K::kRun,
       .name = "--total",
       .appliesTo = kSearchModes,
       .sets = {.member = &CommandLineOptions::total},
       .help = "one last line with the bytes and the count, as the\n"
               "window's status line says it: 共 N 個檔案[與 M 個資料夾]"},
      {.option = O::kDryRun,
       .kind = K::kRun,
       .name = "--dry-run",
       .appliesTo = kRemovalModes,
       .sets = {.member = &CommandLineOptions::dryRun},
       .help = "--trash, --delete: print what would go, touch nothing"},
      {.option = O::kYes,
       .kind = K::kRun,
       .name = "--yes",
       .appliesTo = kRemovalModes,
       .sets = {.member = &CommandLineOptions::yes},
       .help = "--delete: do not ask"},
      {.option = O::kKeepGoing,
       .kind = K::kRun,
       .name = "--keep-going",
       .appliesTo = kRemovalModes,
       .sets = {.member = &CommandLineOptions::keepGoing},
       .help = "用於 --trash、--delete：遇到無法移除的列時繼續，\n"
               "最後逐一說明每個失敗（結束代碼 3）"},
      {.option = O::kQuiet,
       .kind = K::kRun,
       .name = "--quiet",
       .appliesTo = kEveryMode,
       .sets = {.member = &CommandLineOptions::quiet},
       .help = "no progress and no summary on stderr"},
  });
}();

}  // namespace

std::span<const OptionSpec> OptionTable() { return kOptionTable; }

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& entry : kOptionTable) {
    if (name == entry.name || (!entry.shortName.empty() && name == entry.shortName)) return &entry;
  }
  return nullptr;
}

const OptionSpec* RunOptionNamed(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  const OptionSpec* entry = FindOption(argument.substr(0, equals));
  if (entry == nullptr || entry->kind == OptionKind::kProgram) return nullptr;
  // "--name=VALUE" only for an option that takes a value, and only by its long name.
  if (equals != std::string_view::npos && (entry->value.empty() || argument.substr(0, equals) != entry->name)) {
    return nullptr;
  }
  return entry;
}

std::string ModeNames(ModeSet set, std::string_view last) {
  std::vector<std::string_view> names;
  for (const OptionSpec& entry : kOptionTable) {
    if (entry.kind == OptionKind::kMode && set.Has(entry.mode)) names.push_back(entry.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " " + std::string(last) + " " : std::string(", ");
    text += names[i];
  }
  return text;
}

}  // namespace quillfen
