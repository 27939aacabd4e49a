#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "actions/shown_name_reading.h"
#include "cli/command_line_options.h"
#include "cli/command_line_run.h"
#include "golden_file.h"
#include "capture.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::Golden;
using testing::TempTree;
using testing::WriteBytes;

// Names a shell or a line-based reader trips on (a space, a tab, a newline,
// a byte that is not UTF-8), a file in a subfolder, a folder row with what
// it holds, a folder never entered and a file no mask names; every size
// differs, so each order is one order.
class OutputFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.File("a.o", 3);
    tree_.File("with space.o", 1);
    tree_.File("tab\there.o", 2);
    tree_.File("new\nline.o", 0);
    tree_.File("caf\xe9.o", 6);
    tree_.File("sub/z.o", 5);
    tree_.File("node_modules/x/deep/y.js", 4);
    tree_.File("node_modules/z.o", 8);
    tree_.File(".git/objects/q.o", 100);
    tree_.File("skip.c", 9);
    FixTimes();
  }

  // Gives every entry of the tree a fixed modification time, each listed
  // file its own (the newest deep inside node_modules/), so that the golden
  // files hold the times and --sort modified has one order.
  void FixTimes() const {
    const std::map<std::string, std::int64_t> own{{"a.o", 1'700'000'000},
                                                  {"with space.o", 1'500'000'000},
                                                  {"tab\there.o", 1'400'000'000},
                                                  {"new\nline.o", 1'300'000'000},
                                                  {"caf\xe9.o", 1'200'000'000},
                                                  {"sub/z.o", 1'100'000'000},
                                                  {"node_modules/z.o", 1'000'000'000},
                                                  {"node_modules/x/deep/y.js", 1'800'000'000}};
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree_.root())) {
      const std::string relative = entry.path().string().substr(tree_.root().size());
      const auto found = own.find(relative);
      const std::int64_t seconds = found == own.end() ? 900'000'000 : found->second;
      const timespec both[2] = {{.tv_sec = seconds, .tv_nsec = 0}, {.tv_sec = seconds, .tv_nsec = 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), both, AT_SYMLINK_NOFOLLOW), 0) << relative;
    }
  }

  struct Ran {
    int status;
    std::string out;
    std::string err;
  };

  Ran List(std::vector<std::string> args) const {
    args.insert(args.begin(), "--list");
    args.insert(args.end(), {"--masks", "node_modules/;*.o;!.git/", tree_.root()});
    return Run(args);
  }

  static Ran Run(const std::vector<std::string>& args) {
    const ParsedCommandLine parsed = ParseCommandLine(args, "/");
    if (!parsed.options) {
      ADD_FAILURE() << parsed.error;
      return {};
    }
    const int out = ::memfd_create("out", MFD_CLOEXEC), err = ::memfd_create("err", MFD_CLOEXEC);
    CommandLineContext context;
    context.out = out;
    context.err = err;
    context.walk.threads = 2;
    const int status = RunCommandLine(*parsed.options, context);
    Ran ran{.status = status, .out = testing::ReadWhole(out), .err = testing::ReadWhole(err)};
    ::close(out);
    ::close(err);
    return ran;
  }

  TempTree tree_;
};

TEST_F(OutputFormsTest, EachFormAsItsGoldenFile) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> forms = {
      {"list_default.out", {}},
      {"list_nul.out", {"-0"}},
      {"list_json.out", {"--json"}},
      {"list_total.out", {"--total"}},
      {"list_json_total.out", {"--json", "--total"}},
      {"list_size_desc.out", {"--sort", "size", "--desc"}},
      {"list_path_desc.out", {"--desc"}},
      {"list_nul_size_desc.out", {"-0", "--sort", "size", "--desc"}},
      // The plain form keeps its two fields; a folder row sorts by the newest inside.
      {"list_modified_desc.out", {"--sort", "modified", "--desc"}},
      // With subfolders off, the start folder's matched folders are still listed whole.
      {"list_no_subdirs_nul.out", {"--no-subdirs", "-0"}},
      {"list_no_subdirs_total.out", {"--no-subdirs", "--total"}},
  };
  for (const auto& [golden, args] : forms) {
    SCOPED_TRACE(golden);
    const Ran ran = List(args);
    EXPECT_EQ(ran.status, kExitFound);
    EXPECT_EQ(ran.out, Golden(golden, tree_.root(), ran.out));
    EXPECT_EQ(ran.err, "");
  }
}

// A folder row tells what it was listed on; a file row's evidence (paper.tex
// beside paper.aux) is what its mask says, and it has no such key.
TEST_F(OutputFormsTest, AFolderRowListedOnEvidenceSaysWhichAsItsGoldenFile) {
  tree_.File("rs/Cargo.toml");
  tree_.File("rs/target/debug/app", 7);
  WriteBytes(tree_.Path("rs/target/CACHEDIR.TAG"), "Signature: 8a477f597d28d172789f06886806bc55\n# by cargo\n");
  tree_.File("doc/paper.tex");
  tree_.File("doc/paper.aux", 12);
  tree_.File("doc/notes.aux", 13);
  FixTimes();
  const Ran ran = Run({"--list", "--json", "--preset", "rust,latex", "--masks", "node_modules/", tree_.root()});
  EXPECT_EQ(ran.status, kExitFound);
  EXPECT_EQ(ran.out, Golden("list_json_evidence.out", tree_.root(), ran.out));
}

TEST(PresetsOutput, EachPresetAsItsGoldenFile) {
  const int out = ::memfd_create("out", MFD_CLOEXEC);
  CommandLineContext context;
  context.out = out;
  const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>{"--presets"}, "/");
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(RunCommandLine(*parsed.options, context), 0);
  const std::string text = testing::ReadWhole(out);
  ::close(out);
  EXPECT_EQ(text, Golden("presets.out", {}, text));
}

// The lines form shows a name as the window does, so that none reads as
// another, and reads back to the very bytes -0 gives.
TEST_F(OutputFormsTest, TheLinesFormReadsBackToTheBytesOfTheNulForm) {
  tree_.File("rlo\xE2\x80\xAEo.cod.o", 10);
  tree_.File("back\\x41.o", 11);
  const Ran lines = List({"--sort", "size"});
  const Ran nul = List({"-0", "--sort", "size"});
  ASSERT_EQ(lines.status, kExitFound);
  EXPECT_NE(lines.out.find(tree_.root() + "rlo\\u202eo.cod.o\n"), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find(tree_.root() + "back\\\\x41.o\n"), std::string::npos) << lines.out;
  std::string fromLines;
  for (std::size_t at = 0; at < lines.out.size();) {
    const std::size_t end = lines.out.find('\n', at), tab = lines.out.find('\t', at);
    ASSERT_LT(tab, end);
    const auto path = testing::ReadShownName(std::string_view(lines.out).substr(tab + 1, end - tab - 1));
    ASSERT_TRUE(path.has_value()) << lines.out.substr(at, end - at);
    fromLines += *path + '\0';
    at = end + 1;
  }
  EXPECT_EQ(fromLines, nul.out);
}

}  // namespace
}  // namespace quillfen
