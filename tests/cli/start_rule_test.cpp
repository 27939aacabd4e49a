#include "cli/start_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/path_form.h"

namespace quillfen {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  bool installed;
  std::string lastFolder;
  std::string home;
  StartAction::Kind kind;
  std::string folder;
};

TEST(StartRule, ChoosesWhatTheArgumentsAndThePlaceSay) {
  const auto open = StartAction::Kind::kOpen;
  const auto error = StartAction::Kind::kUsageError;
  const auto help = StartAction::Kind::kHelp;
  const auto version = StartAction::Kind::kVersion;
  const std::string last = "/data/last/";
  const std::string home = "/home/u/";
  // The working folder is /work/here; the program is in /opt/q/.
  const std::vector<Case> table = {
      {"relative", {"sub/dir"}, false, last, home, open, "/work/here/sub/dir/"},
      {"absolute", {"/data/x"}, true, last, home, open, "/data/x/"},
      // (Two slashes first would name a share on Windows.)
      {"absolute with slashes", {"/data//x/./"}, false, last, home, open, "/data/x/"},
      {"dot", {"."}, true, last, home, open, "/work/here/"},
      // On Linux ".." stays, as a link may lie below it; Windows reads it away.
      {"dot dot", {"../b"}, false, last, home, open,
       kSystemPathForm == PathForm::kPosix ? "/work/here/../b/" : "/work/b/"},
      {"file URL with escapes",
       {"file:///home/u/My%20Files/%E4%b8%AD%25"},
       false,
       last,
       home,
       open,
       "/home/u/My Files/\xe4\xb8\xad%/"},
      {"file URL, localhost", {"FILE://LocalHost/tmp?x#y"}, false, last, home, open, "/tmp/"},
      {"file URL, no authority", {"file:/srv/a%2"}, false, last, home, open, "/srv/a%2/"},
      {"file URL, not UTF-8", {"file:///data/caf%E9/"}, false, last, home, open, "/data/caf\xe9/"},
      {"file URL, other host", {"file://server/share"}, false, last, home, error, ""},
      {"file URL, NUL", {"file:///a%00b"}, false, last, home, error, ""},
      {"not UTF-8", {"caf\xe9"}, false, last, home, open, "/work/here/caf\xe9/"},
      // Nothing is checked on the disk: the search says it cannot read it.
      {"missing folder", {"/no/such/folder"}, false, last, home, open, "/no/such/folder/"},
      {"after --", {"--", "-dash"}, false, last, home, open, "/work/here/-dash/"},
      {"portable", {}, false, last, home, open, "/opt/q/"},
      {"installed", {}, true, last, home, open, last},
      {"installed, last folder without slash", {}, true, "/data/x", home, open, "/data/x/"},
      {"installed, first run", {}, true, "", home, open, home},
      {"installed, no home", {}, true, "", "", open, "/opt/q/"},
      {"--help", {"--help"}, false, last, home, help, ""},
      {"--help wins", {"-x", "a", "b", "--help"}, false, last, home, help, ""},
      {"--version", {"/a", "--version"}, false, last, home, version, ""},
      {"--help after --", {"--", "--help"}, false, last, home, open, "/work/here/--help/"},
      {"unknown option", {"--bogus"}, false, last, home, error, ""},
      {"unknown short option", {"/a", "-x"}, false, last, home, error, ""},
      {"two folders", {"/a", "b"}, false, last, home, error, ""},
      {"empty folder", {""}, false, last, home, error, ""},
  };
  for (const Case& row : table) {
    SCOPED_TRACE(row.name);
    const StartPlace place{.workingFolder = "/work/here",
                           .programFolder = "/opt/q/",
                           .installed = row.installed,
                           .lastFolder = row.lastFolder,
                           .home = row.home};
    const StartAction action = ChooseStartAction(row.arguments, place);
    EXPECT_EQ(action.kind, row.kind);
    EXPECT_EQ(action.folder, row.folder);
    EXPECT_EQ(action.error.empty(), row.kind != StartAction::Kind::kUsageError);
  }
}

// Each usage error names what is wrong; the first one found counts, and
// --help or --version still win over it.
TEST(StartRule, SaysWhatIsWrong) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"--bogus"}, "不明的選項「--bogus」"},
      {{"/a", "--list"}, "不明的選項「--list」"},  // a run's option is not the window's
      {{"/a", "b"}, "只能指定一個資料夾"},
      {{"-x", "/a", "b"}, "不明的選項「-x」"},
      {{""}, "指定的資料夾是空字串"},
      {{"file://server/share"}, "「file://server/share」不是本機的資料夾"},
      {{"file:///a%00b"}, "「file:///a%00b」不是本機的資料夾"},
  };
  for (const auto& [arguments, error] : table) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const StartAction action = ChooseStartAction(
        arguments, {.workingFolder = "/w", .programFolder = "/p/", .installed = false, .lastFolder = {}, .home = {}});
    EXPECT_EQ(action.kind, StartAction::Kind::kUsageError);
    EXPECT_EQ(action.error, error);
  }
}

}  // namespace
}  // namespace quillfen
