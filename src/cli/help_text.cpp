#include "cli/help_text.h"

#include <algorithm>
#include <string_view>

#include "cli/option_table.h"
#include "core/preset_table.h"
#include "version.h"

namespace quillfen {
namespace {

// Where each part's help lines start, after "  " (and the program's name
// before a mode): the columns --help has always had.
constexpr std::size_t kProgramColumn = 11;
constexpr std::size_t kModeColumn = 26;
constexpr std::size_t kRunColumn = 19;

// One option's lines: `usage` padded to `column` (two spaces at least),
// its first help line beside it, the others under that one.
void AppendOption(std::string& text, std::string_view lead, std::string usage, std::size_t column,
                  std::string_view help) {
  const std::size_t indent = 2 + lead.size() + column;
  text += "  ";
  text += lead;
  text += usage;
  text.append(std::max(column, usage.size() + 2) - usage.size(), ' ');
  for (std::size_t start = 0;;) {
    const std::size_t end = help.find('\n', start);
    text += help.substr(start, end - start);
    text += '\n';
    if (end == std::string_view::npos) return;
    text.append(indent, ' ');
    start = end + 1;
  }
}

// The options of one kind, in the table's order.
std::string Options(OptionKind kind) {
  // A mode's name is padded to the longest one's, so that what follows it lines up.
  std::size_t modeWidth = 0;
  for (const OptionSpec& entry : OptionTable()) {
    if (entry.kind == OptionKind::kMode && entry.folder) modeWidth = std::max(modeWidth, entry.name.size() + 1);
  }
  std::string text;
  for (const OptionSpec& entry : OptionTable()) {
    if (entry.kind != kind || entry.help.empty()) continue;
    std::string usage(entry.name);
    if (!entry.shortName.empty()) usage = std::string(entry.shortName) + ", " + usage;
    if (!entry.value.empty()) usage += " " + std::string(entry.value);
    switch (kind) {
      case OptionKind::kProgram:
        AppendOption(text, "", usage, kProgramColumn, entry.help);
        break;
      case OptionKind::kMode:
        if (entry.folder) usage += std::string(modeWidth - usage.size(), ' ') + "[OPTIONS] FOLDER";
        AppendOption(text, "quillfen ", usage, kModeColumn, entry.help);
        break;
      case OptionKind::kRun:
        AppendOption(text, "", usage, kRunColumn, entry.help);
        break;
    }
  }
  return text;
}

// Whether any run's option may be given to `mode`.
bool TakesOptions(CommandLineMode mode) {
  return std::any_of(OptionTable().begin(), OptionTable().end(), [&](const OptionSpec& entry) {
    return entry.kind == OptionKind::kRun && entry.appliesTo.Has(mode);
  });
}

// The usage lines of the runs without the window, under "用法：": one for
// the modes that search a folder ("--list | --trash | --delete"), one for
// each other mode; indented as wide as "用法：".
std::string ModeUsage() {
  constexpr std::string_view kLead = "      quillfen ";
  std::string searching, others;
  for (const OptionSpec& entry : OptionTable()) {
    if (entry.kind != OptionKind::kMode) continue;
    if (!entry.folder) {
      others += std::string(kLead) + std::string(entry.name) + (TakesOptions(entry.mode) ? " [OPTIONS]\n" : "\n");
      continue;
    }
    if (!searching.empty()) searching += " | ";
    searching += entry.name;
  }
  return std::string(kLead) + searching + " [OPTIONS] FOLDER\n" + others;
}

}  // namespace

std::string HelpText() {
  return "用法：quillfen [FOLDER]\n" + ModeUsage() +
         "\n"
         "開啟視窗並顯示 FOLDER（路徑或 file:// 網址）。未指定時，已安裝的程式顯示\n"
         "上次搜尋的資料夾（或個人資料夾），可攜版顯示程式所在的資料夾。\n"
         "\n" +
         Options(OptionKind::kProgram) +
         "\n"
         "亦接受 Qt 本身的選項，例如 -platform 與 -style。\n"
         "\n"
         "不開視窗：\n" +
         Options(OptionKind::kMode) + "\n" + Options(OptionKind::kRun) +
         "\n"
         "清單寫到標準輸出（每列一行：位元組數、Tab、路徑；資料夾的路徑以 '/' 結尾）；\n"
         "標準錯誤是終端機時，進度顯示在標準錯誤上。--trash 與 --delete 寫出已移除的列。\n"
         "\n"
         "結束代碼：\n"
         "  0    找到了（移除時每一列都已移除；--undo 時每個檔案都已放回）\n"
         "  1    什麼都沒找到、詢問時回答了「否」，或沒有可以復原的動作\n"
         "  2    用法錯誤、無法搜尋的資料夾，或無法寫出清單\n"
         "  3    移除停在無法移除的檔案上，或復原後仍有檔案留在資源回收筒中\n"
         "  130  以 Ctrl+C 停止（目前的檔案處理完才停；已移除的不會放回）；\n"
         "       SIGHUP 與 SIGTERM 同樣會停止，分別為 129 與 143\n"
         "\n"
         "檔案類型可帶條件，預設清單即如此寫成：NAME/{條件|條件…} 的資料夾只在任一\n"
         "條件成立時列出：../檔名（旁邊有此檔，可用萬用字元）、檔名（裡面有此檔）、\n"
         "CACHEDIR.TAG（裡面有開頭為標準簽章的此檔）、:git-ignored（被其 Git 儲存庫\n"
         "忽略）；條件前加 ! 表示不成立時才算。*.aux{../%.tex} 的檔案只在旁邊有同名\n"
         "（% 代表 * 的部分）的 .tex 時列出。沒有條件的 NAME/ 只看名稱，一如以往。\n"
         "\n"
         "範例：\n"
         "  quillfen --list --masks '*.o;__pycache__/' ~/src\n"
         "  quillfen --list --preset rust,node --masks 'target/{../Cargo.toml}' ~/src\n"
         "  quillfen --list -0 ~/src | xargs -0 ls -l\n"
         "  quillfen --trash --masks '*.pyc' .\n";
}

std::string PresetsText() {
  constexpr std::size_t kColumn = 9;
  std::string text;
  for (const Preset& preset : Presets()) {
    text += preset.name;
    text.append(std::max(kColumn, preset.name.size() + 2) - preset.name.size(), ' ');
    text += preset.description;
    text += '\n';
    text.append(kColumn, ' ');
    text += preset.masks;
    text += '\n';
  }
  return text;
}

std::string VersionText() { return "quillfen " QUILLFEN_VERSION "\n"; }

}  // namespace quillfen
