#include "cli/help_text.h"

#include <algorithm>
#include <string_view>

#include "cli/option_table.h"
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
    if (entry.kind == OptionKind::kMode) modeWidth = std::max(modeWidth, entry.name.size() + 1);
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

// "--list | --trash | --delete": the modes that search a folder.
std::string SearchModes() {
  std::string text;
  for (const OptionSpec& entry : OptionTable()) {
    if (entry.kind != OptionKind::kMode || !entry.folder) continue;
    if (!text.empty()) text += " | ";
    text += entry.name;
  }
  return text;
}

}  // namespace

std::string HelpText() {
  return "Usage: quillfen [FOLDER]\n"
         "       quillfen " +
         SearchModes() +
         " [OPTIONS] FOLDER\n"
         "用法：quillfen [資料夾]\n"
         "\n"
         "Opens the window at FOLDER, a path or a file:// URL. Without it, an installed\n"
         "copy opens at the folder of its last search (or the home folder), a portable\n"
         "copy at its own folder.\n"
         "開啟視窗並顯示「資料夾」（路徑或 file:// 網址）。未指定時，已安裝的程式顯示\n"
         "上次搜尋的資料夾（或個人資料夾），可攜版顯示程式所在的資料夾。\n"
         "\n" +
         Options(OptionKind::kProgram) +
         "\n"
         "Qt's own options, such as -platform and -style, are accepted as well.\n"
         "亦接受 Qt 本身的選項，例如 -platform 與 -style。\n"
         "\n"
         "Without the window:\n"
         "不開視窗：\n" +
         Options(OptionKind::kMode) + "\n" + Options(OptionKind::kRun) +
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

std::string VersionText() { return "quillfen " QUILLFEN_VERSION "\n"; }

}  // namespace quillfen
