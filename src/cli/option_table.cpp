/*
 * Holds the single table of command-line options and the lookups that turn an argument into its
 * row, or a set of modes back into names. RunOptionNamed cuts an argument at its first '=', has
 * FindOption scan the table for the part before it, and then refuses rows and spellings that do
 * not fit. Callers get pointers or a span into the table itself, not copies. Nothing here changes
 * after compilation, so the functions can be called in any order.
 */
#include "cli/option_table.h"

#include <array>
#include <vector>

namespace quillfen {
namespace {

// Built by a lambda that is called on the spot, which keeps the short aliases K, M and O out of
// the namespace while the result is still a compile-time constant, ready before any dynamic
// initialisation runs.
constexpr auto kOptionTable = [] {
  using K = OptionKind;
  using M = CommandLineMode;
  using O = Option;
  // The array's size follows from the rows, so adding one needs no count. Fields must be named in
  // the order OptionSpec declares them, or the row does not compile. Rows do not follow the Option
  // enum (--presets stands before --masks here), so an Option must not be used as an index.
  return std::to_array<OptionSpec>({
      {.option = O::kHelp, .kind = K::kProgram, .name = "--help", .help = "顯示此說明後結束"},
      {.option = O::kVersion, .kind = K::kProgram, .name = "--version", .help = "顯示版本後結束"},

      {.option = O::kList,
       .kind = K::kMode,
       .name = "--list",
       .mode = M::kList,
       .folder = true,
       .help = "寫出搜尋 FOLDER 所得的清單"},
      {.option = O::kTrash,
       .kind = K::kMode,
       .name = "--trash",
       .mode = M::kTrash,
       .folder = true,
       .help = "搜尋後把清單的每一列丟到資源回收筒"},
      {.option = O::kDelete,
       .kind = K::kMode,
       .name = "--delete",
       .mode = M::kDelete,
       .folder = true,
       .help = "搜尋後永久刪除清單的每一列\n"
               "（在終端機上先詢問；否則須加 --yes）"},
      {.option = O::kUndo,
       .kind = K::kMode,
       .name = "--undo",
       .mode = M::kUndo,
       .help = "把上次丟到資源回收筒的檔案放回原處\n"
               "（--trash 或視窗的「刪除」丟的）"},
      {.option = O::kEmptyLastPass,
       .kind = K::kMode,
       .name = "--empty-last-pass",
       .mode = M::kEmptyLastPass,
       .help = "從資源回收筒永久刪除上次丟入的項目\n"
               "（別的程式丟入的不動；在終端機上先詢問，\n"
               "否則須加 --yes）"},
      {.option = O::kPresets,
       .kind = K::kMode,
       .name = "--presets",
       .mode = M::kPresets,
       .help = "列出每個預設清單：名稱、說明與其檔案類型"},

      {.option = O::kMasks,
       .kind = K::kRun,
       .name = "--masks",
       .value = "LIST",
       .appliesTo = kSearchModes,
       .help = "要搜尋的檔案類型，寫法同視窗的「自訂」欄位，\n"
               "例如 '*.o;target/;!.git/'（NAME/ 把整個資料夾\n"
               "列為一列，永不進入 !NAME/ 的資料夾）；未指定時，\n"
               "搜尋視窗儲存的設定中勾選的檔案類型"},
      {.option = O::kPreset,
       .kind = K::kRun,
       .name = "--preset",
       .value = "NAME,...",
       .appliesTo = kSearchModes,
       .help = "加入預設清單的檔案類型，可與 --masks 並用；\n"
               "以逗號分隔多個名稱，名稱見 --presets"},
      {.option = O::kNoSubdirs,
       .kind = K::kRun,
       .name = "--no-subdirs",
       .appliesTo = kSearchModes,
       .sets = {.member = &CommandLineOptions::subfolders, .to = false},
       .help = "只搜尋 FOLDER 本身，不搜尋子資料夾"},
      {.option = O::kOneFileSystem,
       .kind = K::kRun,
       .name = "--one-file-system",
       .appliesTo = kSearchModes,
       .sets = {.member = &CommandLineOptions::oneFileSystem},
       .help = "不進入 FOLDER 之下掛載的其他檔案系統，也不進入\n"
               "同一檔案系統另外的掛載；未指定 --masks 時，\n"
               "視窗儲存的設定開啟此項亦同"},
      {.option = O::kIdle,
       .kind = K::kRun,
       .name = "--idle",
       .value = "DAYS",
       .appliesTo = kSearchModes,
       .help = "只列出所屬專案至少 DAYS 天沒有變動的項目：專案是其上\n"
               "最近一個含建置檔或 .git 的資料夾，以其中未符合遮罩的\n"
               "檔案（.git 內的除外）最後修改時間為準；不屬任何專案的\n"
               "項目依其本身的時間；0 為不篩選；未指定 --masks 時\n"
               "依視窗儲存的設定"},
      {.option = O::kSort,
       .kind = K::kRun,
       .name = "--sort",
       .value = "path|size|modified",
       .appliesTo = kSearchModes,
       .help = "清單的順序：依路徑（預設）、依大小或依修改時間\n"
               "（資料夾取其中最新者）；--desc 反向排序"},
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
       .help = "只寫出路徑，每個以 NUL 結尾（供 xargs -0 使用）"},
      {.option = O::kJson,
       .kind = K::kRun,
       .name = "--json",
       .appliesTo = kEveryMode,
       .help = "每列一行 JSON 物件：path、bytes（路徑中不是 UTF-8\n"
               "的位元組寫成 U+DC80..U+DCFF）；資料夾的列另有\n"
               "\"folder\":true、files、folders、mount，與列出它的\n"
               "依據 evidence（cachedir-tag、git-ignored、marker:檔名）；\n"
               "搜尋所得的列另有 modified（1970 年起的秒數，資料夾\n"
               "取其中最新者）與 modified_utc（ISO 8601 UTC）"},
      {.option = O::kTotal,
       .kind = K::kRun,
       .name = "--total",
       .appliesTo = kSearchModes,
       .sets = {.member = &CommandLineOptions::total},
       .help = "最後加一行位元組數與個數，說法同視窗的狀態列：\n"
               "共 N 個檔案[與 M 個資料夾]"},
      {.option = O::kDryRun,
       .kind = K::kRun,
       .name = "--dry-run",
       .appliesTo = kRemovalModes,
       .sets = {.member = &CommandLineOptions::dryRun},
       .help = "用於 --trash、--delete：只寫出會移除的列，不動任何檔案"},
      {.option = O::kYes,
       .kind = K::kRun,
       .name = "--yes",
       .appliesTo = Modes({CommandLineMode::kTrash, CommandLineMode::kDelete, CommandLineMode::kEmptyLastPass}),
       .sets = {.member = &CommandLineOptions::yes},
       .help = "用於 --delete、--empty-last-pass：不詢問"},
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
       .appliesTo = Modes({CommandLineMode::kList, CommandLineMode::kTrash, CommandLineMode::kDelete,
                           CommandLineMode::kUndo, CommandLineMode::kEmptyLastPass}),
       .sets = {.member = &CommandLineOptions::quiet},
       .help = "標準錯誤上不顯示進度與摘要"},
  });
}();

}  // namespace

// The array lives as long as the program, so the span and any pointer to a row stay valid
// throughout.
std::span<const OptionSpec> OptionTable() { return kOptionTable; }

// Compares whole names, so neither "--mask" nor "--masks=LIST" matches a row. The first match
// wins, which means a name shared by two rows would hide the later one.
const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& entry : kOptionTable) {
    // An empty shortName means the option has none. Without that check an empty `name`, as
    // RunOptionNamed passes for "=x", would match the first row that lacks a short name.
    if (name == entry.name || (!entry.shortName.empty() && name == entry.shortName)) return &entry;
  }
  return nullptr;
}

// For "--masks=a=b" the name looked up is "--masks"; the cut is at the first '=', so a value may
// contain more of them. Only the row is returned: the caller still has to take the value from the
// argument.
const OptionSpec* RunOptionNamed(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  // Without an '=' the count is npos, and substr then yields the whole argument.
  const OptionSpec* entry = FindOption(argument.substr(0, equals));
  if (entry == nullptr || entry->kind == OptionKind::kProgram) return nullptr;
  // "--name=VALUE" only for an option that takes a value, and only by its long name.
  if (equals != std::string_view::npos && (entry->value.empty() || argument.substr(0, equals) != entry->name)) {
    // "--quiet=1" and "--list=x" end here because their rows take no value. "--masks=" passes, so
    // an empty value is left to the caller.
    return nullptr;
  }
  return entry;
}

// Collects the names first, because the separator before a name depends on whether it is the last.
// An empty set gives an empty string, and a single name stands alone without `last`.
std::string ModeNames(ModeSet set, std::string_view last) {
  std::vector<std::string_view> names;
  for (const OptionSpec& entry : kOptionTable) {
    // The kind has to be checked as well: rows of other kinds leave `mode` at its zero value,
    // which Has would take for a real mode whenever the set contains the one numbered zero.
    if (entry.kind == OptionKind::kMode && set.Has(entry.mode)) names.push_back(entry.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With three names, i = 1 puts "、" before the second and i = 2 puts `last`, with a space on
    // either side, before the third.
    if (i > 0) text += i + 1 == names.size() ? " " + std::string(last) + " " : std::string("、");
    text += names[i];
  }
  return text;
}

}  // namespace quillfen
