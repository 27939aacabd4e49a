#include "cli/help_text.h"

#include "version.h"

namespace quillfen {
namespace {

// The part that tells of the runs without the window.
std::string RunsHelpText() {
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

}  // namespace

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
         RunsHelpText();
}

std::string VersionText() { return "quillfen " QUILLFEN_VERSION "\n"; }

}  // namespace quillfen
