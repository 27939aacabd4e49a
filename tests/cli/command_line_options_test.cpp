/*
 * Checks the command-line parser against lists of arguments: which lists name a command-line mode
 * at all, what options an accepted list yields, and the exact message a refused one gets. An
 * accepted row builds its expected options from the defaults through With, is parsed with
 * /work/here as the current folder, and is compared through ExpectSame. A refused row must yield
 * no options along with its message.
 */
#include "cli/command_line_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/search_texts.h"

namespace quillfen {
namespace {

using Args = std::vector<std::string>;

// The question here is only whether an argument before a lone -- belongs to the command line, not
// whether the whole list is valid. That is why --masks or -0 without a mode counts:
// ParseCommandLine can then refuse it with a message.
TEST(CommandLineOptions, NamesTheModesAndTheirOptionsBeforeDashes) {
  EXPECT_TRUE(NamesCommandLineMode(Args{"--list", "."}));
  EXPECT_TRUE(NamesCommandLineMode(Args{".", "--delete"}));
  EXPECT_TRUE(NamesCommandLineMode(Args{"--masks=*.o", "."}));  // then refused: no mode
  EXPECT_TRUE(NamesCommandLineMode(Args{"-0"}));
  EXPECT_FALSE(NamesCommandLineMode(Args{"."}));
  EXPECT_FALSE(NamesCommandLineMode(Args{"--", "--list"}));  // a folder named so
  // Qt's own -platform and its value are no command-line options here, so neither they nor the
  // folder after them count.
  EXPECT_FALSE(NamesCommandLineMode(Args{"-platform", "offscreen", "/a"}));
  EXPECT_FALSE(NamesCommandLineMode(Args{"--listing"}));
  // An option that takes a value counts in its joined form too, even with no mode beside it.
  EXPECT_TRUE(NamesCommandLineMode(Args{"--sort=size"}));
  EXPECT_TRUE(NamesCommandLineMode(Args{"--null"}));
  EXPECT_FALSE(NamesCommandLineMode(Args{"--help"}));  // the window's program answers it too
  // Modes and flags that take no value are matched as whole words, so a joined value makes each of
  // these unknown, unlike --sort=size above.
  EXPECT_FALSE(NamesCommandLineMode(Args{"--desc=yes", "--list=x", "-0=x"}));
}

// One row of the accepted table: the arguments, without a program name, and the options they must
// yield. The name serves only to tell rows apart in a failure's trace.
struct Accepted {
  const char* name;
  Args args;
  CommandLineOptions want;
};

// Starts from default options, so a row spells out only what its arguments change. The change is a
// plain function pointer, which a lambda converts to only while it captures nothing.
CommandLineOptions With(CommandLineMode mode, std::string folder, void (*change)(CommandLineOptions&) = nullptr) {
  CommandLineOptions options;
  options.mode = mode;
  options.folder = std::move(folder);
  // Rows that differ only in mode and folder pass no function, and calling the null default would
  // be undefined.
  if (change) change(options);
  return options;
}

// One expectation per compared field, none of them fatal, so a failure names each of these fields
// that differs rather than just saying that the options do.
void ExpectSame(const CommandLineOptions& got, const CommandLineOptions& want) {
  EXPECT_EQ(got.mode, want.mode);
  EXPECT_EQ(got.folder, want.folder);
  EXPECT_EQ(got.masks, want.masks);
  EXPECT_EQ(got.subfolders, want.subfolders);
  EXPECT_EQ(got.oneFileSystem, want.oneFileSystem);
  EXPECT_EQ(got.sortColumn, want.sortColumn);
  EXPECT_EQ(got.descending, want.descending);
  EXPECT_EQ(got.form, want.form);
  EXPECT_EQ(got.total, want.total);
  EXPECT_EQ(got.dryRun, want.dryRun);
  EXPECT_EQ(got.yes, want.yes);
  EXPECT_EQ(got.quiet, want.quiet);
}

TEST(CommandLineOptions, AcceptsEachModeAndOption) {
  using M = CommandLineMode;
  // An expected folder is absolute, cleaned and ends in a slash: src becomes /work/here/src/, and
  // /data//./x becomes /data/x/. A file URL is decoded to raw bytes, so %E9 must come back as the
  // single byte E9 although that is not valid UTF-8. Modes that take no folder leave it empty.
  // Presets are joined to the masks with semicolons and come after them, even when --preset is
  // given first.
  const std::vector<Accepted> table = {
      {"list, relative folder", {"--list", "src"}, With(M::kList, "/work/here/src/")},
      {"trash, dot", {".", "--trash"}, With(M::kTrash, "/work/here/")},
      {"delete, absolute", {"--delete", "/data//./x"}, With(M::kDelete, "/data/x/")},
      {"file URL", {"--list", "file:///data/caf%E9"}, With(M::kList, "/data/caf\xe9/")},
      {"the same mode twice", {"--list", "--list", "/a"}, With(M::kList, "/a/")},
      {"masks, separate",
       {"--list", "--masks", "*.o;__pycache__/", "/a"},
       With(M::kList, "/a/", [](CommandLineOptions& o) { o.masks = "*.o;__pycache__/"; })},
      {"masks, joined, the last counts",
       {"--list", "--masks=*.a", "--masks=-x*", "/a"},
       With(M::kList, "/a/", [](CommandLineOptions& o) { o.masks = "-x*"; })},
      {"no subdirs, size, desc",
       {"--list", "--no-subdirs", "--sort", "size", "--desc", "/a"},
       With(M::kList, "/a/",
            [](CommandLineOptions& o) {
              o.subfolders = false;
              o.sortColumn = SortColumn::kSize;
              // Direction is a field apart from the column, so --desc does not depend on which
              // column is chosen.
              o.descending = true;
            })},
      {"sort by path", {"--list", "--sort=path", "/a"}, With(M::kList, "/a/")},
      {"sort by modification time",
       {"--list", "--sort=modified", "/a"},
       With(M::kList, "/a/", [](CommandLineOptions& o) { o.sortColumn = SortColumn::kModified; })},
      {"one file system",
       {"--trash", "--one-file-system", "/a"},
       With(M::kTrash, "/a/", [](CommandLineOptions& o) { o.oneFileSystem = true; })},
      {"idle days, the last counts",
       {"--delete", "--idle", "7", "--idle=30", "/a"},
       With(M::kDelete, "/a/", [](CommandLineOptions& o) { o.idleDays = 30; })},
      {"idle off", {"--list", "--idle=0", "/a"}, With(M::kList, "/a/", [](CommandLineOptions& o) { o.idleDays = 0; })},
      {"-0", {"--list", "-0", "/a"}, With(M::kList, "/a/", [](CommandLineOptions& o) { o.form = OutputForm::kNul; })},
      {"--null",
       {"--list", "--null", "/a"},
       With(M::kList, "/a/", [](CommandLineOptions& o) { o.form = OutputForm::kNul; })},
      {"json with total, quiet",
       {"--json", "--total", "--quiet", "--list", "/a"},
       With(M::kList, "/a/",
            [](CommandLineOptions& o) {
              // The options stand before the mode here, so the order of arguments must not matter.
              // A total goes with JSON, whereas with -0 it is refused.
              o.form = OutputForm::kJson;
              o.total = true;
              o.quiet = true;
            })},
      {"trash, dry run",
       {"--trash", "--dry-run", "/a"},
       With(M::kTrash, "/a/", [](CommandLineOptions& o) { o.dryRun = true; })},
      {"delete, yes",
       {"--delete", "--yes", "/a"},
       With(M::kDelete, "/a/", [](CommandLineOptions& o) { o.yes = true; })},
      {"a folder after --", {"--list", "--", "-odd"}, With(M::kList, "/work/here/-odd/")},
      {"a folder named -", {"--list", "-"}, With(M::kList, "/work/here/-/")},
      {"undo", {"--undo"}, With(M::kUndo, "")},
      {"undo, its forms and quiet",
       {"-0", "--undo", "--quiet"},
       With(M::kUndo, "",
            [](CommandLineOptions& o) {
              // An undo takes an output form and --quiet, but no folder.
              o.form = OutputForm::kNul;
              o.quiet = true;
            })},
      // The order every run has asks for nothing an undo refuses.
      {"undo, sorted by path", {"--undo", "--sort", "size", "--sort=path"}, With(M::kUndo, "")},
      {"trash, yes", {"--trash", "--yes", "/a"}, With(M::kTrash, "/a/", [](CommandLineOptions& o) { o.yes = true; })},
      {"a preset after the masks, wherever given",
       {"--list", "--preset", "rust", "--masks", "*.o", "/a"},
       With(M::kList, "/a/", [](CommandLineOptions& o) { o.masks = "*.o;target/{../Cargo.toml|CACHEDIR.TAG}"; })},
      {"presets alone, joined, in their order",
       {"--trash", "--preset=os,rust", "/a"},
       With(M::kTrash, "/a/",
            [](CommandLineOptions& o) { o.masks = ".DS_Store;Thumbs.db;target/{../Cargo.toml|CACHEDIR.TAG}"; })},
      {"the list of presets", {"--presets"}, With(M::kPresets, "")},
  };
  for (const Accepted& row : table) {
    // The loop shares its expectations among the rows, so without the trace a failure would not
    // tell which row it came from.
    SCOPED_TRACE(row.name);
    const ParsedCommandLine parsed = ParseCommandLine(row.args, "/work/here");
    // Fatal because the next line dereferences the options. A row wrongly refused therefore ends
    // the whole test with the parser's message, and the rows after it are not tried.
    ASSERT_TRUE(parsed.options) << parsed.error;
    ExpectSame(*parsed.options, row.want);
  }
}

TEST(CommandLineOptions, RefusesWhatCannotRun) {
  // Where a list has more than one thing wrong, its row also fixes which check speaks first: an
  // undo with -0 and --total gets the clash between those two, not the undo's own refusal, and
  // --yes with --dry-run on a listing gets the message about --dry-run. Two modes are named in the
  // order given. After a lone --, --json is a second folder, not an option. An empty folder counts
  // as none, and the trailing comma in rust, leaves an empty preset name, which is refused.
  const std::vector<std::pair<Args, std::string>> table = {
      {{"--masks", "*.o", "/a"}, "須指定 --list、--trash、--delete 或 --undo 其中之一"},
      {{"--list", "--trash", "/a"}, "--list 與 --trash 不能同時使用"},
      {{"--delete", "--list", "/a"}, "--delete 與 --list 不能同時使用"},
      {{"--list"}, std::string(kNoFolderMessage)},
      {{"--list", ""}, std::string(kNoFolderMessage)},
      {{"--list", "/a", "/b"}, "只能指定一個資料夾"},
      {{"--list", "--", "/a", "--json"}, "只能指定一個資料夾"},
      {{"--list", "file://server/share"}, "「file://server/share」不是本機的資料夾"},
      {{"--list", "--bogus", "/a"}, "不明的選項「--bogus」"},
      {{"--list", "-x", "/a"}, "不明的選項「-x」"},
      {{"--list", "--desc=yes", "/a"}, "不明的選項「--desc=yes」"},
      {{"--list", "/a", "--masks"}, "--masks 之後須指定 LIST"},
      {{"--trash", "--masks", "", "/a"}, "--masks 至少須有一個檔案類型（所有檔案請用 '*.*'）"},
      {{"--delete", "--masks= ; ;", "/a"}, "--masks 至少須有一個檔案類型（所有檔案請用 '*.*'）"},
      {{"--list", "--sort", "name", "/a"}, "--sort 只接受 path、size 或 modified，不接受「name」"},
      {{"--list", "-0", "--json", "/a"}, "-0 與 --json 不能同時使用"},
      {{"--list", "-0", "--total", "/a"}, "-0 與 --total 不能同時使用：-0 只寫出路徑"},
      {{"--list", "--dry-run", "/a"}, "--dry-run 只能用於 --trash 與 --delete"},
      {{"--list", "--yes", "/a"}, "--yes 只能用於 --trash、--delete 與 --empty-last-pass"},
      {{"--undo", "/a"}, "--undo 不接受資料夾"},
      {{"--undo", "--masks", "*.o"}, "--undo 只接受 --quiet、-0 與 --json 選項"},
      {{"--undo", "--trash"}, "--undo 與 --trash 不能同時使用"},
      {{"--trash", "--undo"}, "--trash 與 --undo 不能同時使用"},
      {{"--list", "--list=x", "/a"}, "不明的選項「--list=x」"},
      {{"--list", "-0=x", "/a"}, "不明的選項「-0=x」"},
      {{"--list", "--help", "/a"}, "不明的選項「--help」"},
      {{"--bogus", "--list", "/a"}, "不明的選項「--bogus」"},
      {{"--list", "/a", "--sort"}, "--sort 之後須指定 path|size|modified"},
      {{"--list", "--sort=", "/a"}, "--sort 只接受 path、size 或 modified，不接受「」"},
      {{"--list", "--idle", "-1", "/a"}, "--idle 只接受 0 到 36500 的整數天數，不接受「-1」"},
      {{"--list", "--idle=3d", "/a"}, "--idle 只接受 0 到 36500 的整數天數，不接受「3d」"},
      {{"--list", "--idle=36501", "/a"}, "--idle 只接受 0 到 36500 的整數天數，不接受「36501」"},
      {{"--list", "--idle=", "/a"}, "--idle 只接受 0 到 36500 的整數天數，不接受「」"},
      {{"--list", "--idle= 5", "/a"}, "--idle 只接受 0 到 36500 的整數天數，不接受「 5」"},
      {{"--null", "--json", "--list", "/a"}, "-0 與 --json 不能同時使用"},
      {{"--list", "--yes", "--dry-run", "/a"}, "--dry-run 只能用於 --trash 與 --delete"},
      {{"--undo", "--sort", "path", "/a"}, "--undo 不接受資料夾"},
      {{"--undo", "-0", "--total"}, "-0 與 --total 不能同時使用：-0 只寫出路徑"},
      {{"--list", "--preset", "Rust", "/a"},
       "沒有名為「Rust」的預設清單；可用的有：c、python、node、rust、java、dotnet、haskell、elixir、zig、latex、"
       "editor、os"},
      {{"--list", "--preset=rust,", "/a"},
       "沒有名為「」的預設清單；可用的有：c、python、node、rust、java、dotnet、haskell、elixir、zig、latex、editor、o"
       "s"},
      {{"--list", "/a", "--preset"}, "--preset 之後須指定 NAME,..."},
      {{"--presets", "/a"}, "--presets 不接受資料夾"},
      {{"--presets", "--json"}, "--json 只能用於 --list、--trash、--delete 與 --undo"},
      {{"--presets", "--list", "/a"}, "--presets 與 --list 不能同時使用"},
      {{"--undo", "--preset", "rust"}, "--undo 只接受 --quiet、-0 與 --json 選項"},
  };
  for (const auto& [args, error] : table) {
    // These rows have no name, so the arguments themselves label a failure.
    SCOPED_TRACE(::testing::PrintToString(args));
    const ParsedCommandLine parsed = ParseCommandLine(args, "/work/here");
    // Not fatal, since the message can still be compared when options were wrongly returned.
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, error);
  }
  // Each option an undo does not take.
  for (const Args& given :
       {Args{"--masks=*.o"}, Args{"--no-subdirs"}, Args{"--one-file-system"}, Args{"--sort", "size"}, Args{"--idle=5"}, Args{"--desc"},
        Args{"--total"}, Args{"--dry-run"}, Args{"--yes"}}) {
    // The listed arguments are const, so --undo goes in front of a copy.
    Args args = given;
    args.insert(args.begin(), "--undo");
    SCOPED_TRACE(::testing::PrintToString(args));
    // The undo's refusal must win over an option's own rule: --dry-run with --list is told which
    // modes it belongs to, but with --undo it gets this message.
    EXPECT_EQ(ParseCommandLine(args, "/work/here").error, "--undo 只接受 --quiet、-0 與 --json 選項");
  }
}

}  // namespace
}  // namespace quillfen
