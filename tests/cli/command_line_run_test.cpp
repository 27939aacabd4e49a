#include "cli/command_line_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../platform/private_mounts.h"
#include "actions/search_texts.h"
#include "core/walk_visitors.h"
#include "gate.h"
#include "platform/removal_journal.h"
#include "scoped_variable.h"
#include "capture.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::Capture;
using testing::Exists;
using testing::Gate;
using testing::TempTree;

struct Ran {
  int status;
  std::string out;
  std::string err;
};

// A refused line is recorded as a failure and default options are returned, because the ASSERT
// macros cannot be used in a function that returns a value.
CommandLineOptions Options(const std::vector<std::string>& args) {
  const ParsedCommandLine parsed = ParseCommandLine(args, "/");
  if (!parsed.options) ADD_FAILURE() << parsed.error;
  return parsed.options.value_or(CommandLineOptions{});
}

Ran RunArgs(const std::vector<std::string>& args, CommandLineContext context = {}) {
  Capture out, err;
  context.out = out.fd();
  context.err = err.fd();
  context.walk.threads = 2;
  const int status = RunCommandLine(Options(args), context);
  return {.status = status, .out = out.Text(), .err = err.Text()};
}

// Answers the terminal's question with `answer` through a pipe.
class Answering {
 public:
  // The whole answer is written and the write end closed before the run starts, so the reader gets
  // the answer and then end of input; an empty answer is end of input at once. The text must fit
  // in the pipe's buffer, since nobody is reading yet.
  explicit Answering(const std::string& answer) {
    if (::pipe(fds_) != 0) std::abort();
    if (::write(fds_[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) std::abort();
    ::close(fds_[1]);
  }
  ~Answering() { ::close(fds_[0]); }
  int fd() const { return fds_[0]; }

 private:
  int fds_[2];
};

// Three files that a mask of "*.o" finds, and one it leaves.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sizes are distinct powers of two, so a total tells which files were counted: 1 + 2 + 4 =
    // 7 is the three object files, and 15 would include keep.txt.
    tree_.File("work/a.o", 1);
    tree_.File("work/b.o", 2);
    tree_.File("work/sub/c.o", 4);
    tree_.File("work/keep.txt", 8);
  }

  std::string Work() const { return tree_.Path("work"); }
  std::string At(const std::string& name) const { return tree_.Path("work/" + name); }

  // Must stay declared before the two variables below: their values are built from its paths, and
  // members are constructed in order of declaration.
  TempTree tree_;
  // Whatever goes to the trash goes to one of the test's own.
  testing::ScopedVariable home_{"HOME", tree_.Path("home")};
  testing::ScopedVariable data_{"XDG_DATA_HOME", tree_.Path("data")};
};

// A folder mask, a never-entered one and a file mask, as the custom field
// takes them: the matched folder is one row, its path ending in '/'.
class FolderRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // node_modules holds 5 + 7 = 12 bytes in two files, with two folders below it, x and x/deep.
    // The 100 bytes under .git would stand out in any total if that folder were entered.
    tree_.File("a.o", 3);
    tree_.File("node_modules/x/deep/y.js", 5);
    tree_.File("node_modules/z.o", 7);
    tree_.File(".git/objects/q.o", 100);
    tree_.File("src/m.c", 1);
  }
  std::vector<std::string> Args(std::initializer_list<std::string> more) const {
    // The blanks round the first mask are deliberate: they must not become part of the name it
    // matches.
    std::vector<std::string> args = {"--list", "--masks", " node_modules/ ;*.o;!.git/", tree_.root()};
    args.insert(args.begin() + 1, more);
    return args;
  }
  TempTree tree_;
};

TEST_F(FolderRowTest, AStopLeavesOutAFolderCountedInPartAndSaysSo) {
  StopRequest request;
  CommandLineContext context;
  context.stop = &request;
  // The start folder is read before anything below it, so a.o is already a finished row when the
  // stop comes. The folder node_modules is still being added up at that point and has no size that
  // could be shown.
  testing::WrappedVisitors wrapped({}, [&](const WalkFolder& folder) {
    std::string path;
    folder.AppendRelativePath(path);
    if (path == "node_modules/x/") request.stop = true;  // its subfolder is never read
  });
  context.wrapWalk = wrapped.Wrapper();
  const Ran ran = RunArgs(Args({"--total"}), context);
  // 130 is 128 plus 2, the number of SIGINT: the status shells give to a command ended by Ctrl+C.
  EXPECT_EQ(ran.status, 130);
  EXPECT_EQ(ran.out, "3\t" + tree_.root() + "a.o\n3\t共 1 個檔案\n");
  EXPECT_EQ(ran.err, "quillfen: 搜尋已停止，1 個資料夾未計算完成，未列出\n");
}

TEST(CommandLineRun, JsonKeepsEveryByte) {
  // Control characters, quotes and backslashes escaped; UTF-8 as it is; a
  // cut sequence and a lone continuation byte as surrogates.
  TempTree tree;
  tree.File("q\"b\\\x01\xe4\xb8\xad\xe4\xb8.o", 0);
  tree.File("\x80x.o", 0);
  const std::string& r = tree.root();
  // Times at the edge of 1970, on either side, in both keys.
  const timespec epoch[2] = {{.tv_sec = 0, .tv_nsec = 0}, {.tv_sec = 0, .tv_nsec = 0}};
  const timespec before[2] = {{.tv_sec = -1, .tv_nsec = 0}, {.tv_sec = -1, .tv_nsec = 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (r + "q\"b\\\x01\xe4\xb8\xad\xe4\xb8.o").c_str(), epoch, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (r + "\x80x.o").c_str(), before, 0), 0);
  const Ran ran = RunArgs({"--list", "--json", "--masks", "*.o", r});
  EXPECT_EQ(ran.out, "{\"path\":\"" + r + "q\\\"b\\\\\\u0001\xe4\xb8\xad\\udce4\\udcb8.o\",\"bytes\":0,\"disk\":0," +
                         "\"modified\":0,\"modified_utc\":\"1970-01-01T00:00:00Z\"}\n" + "{\"path\":\"" + r +
                         "\\udc80x.o\",\"bytes\":0,\"disk\":0,\"modified\":-1,\"modified_utc\":\"1969-12-31T23:59:59Z\"}\n");
}

TEST_F(RunTest, ExitStatusSaysWhatWasFound) {
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;  // what stderr starts with
  };
  const std::vector<Row> table = {
      {{"--list", "--masks", "*.o", Work()}, kExitFound, ""},
      {{"--list", "--masks", "*.zip", Work()}, kExitNothingFound, ""},
      {{"--trash", "--masks", "*.zip", Work()}, kExitNothingFound, ""},
      // As the window says it, for nothing there and for a file.
      {{"--list", "--masks", "*.o", At("missing")}, kExitUsage, "quillfen: 資料夾不存在：「" + At("missing") + "/」\n"},
      {{"--trash", "--masks", "*.o", At("keep.txt")},
       kExitUsage,
       "quillfen: 資料夾不存在：「" + At("keep.txt") + "/」\n"},
      // A name in a message is shown as the window shows it.
      {{"--list", "--masks", "*.o", At("gone\xE2\x80\xAE\n")},
       kExitUsage,
       "quillfen: 資料夾不存在：「" + At("gone\\u202e\\n") + "/」\n"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.args.back() + " " + row.args[2]);
    const Ran ran = RunArgs(row.args);
    EXPECT_EQ(ran.status, row.status);
    EXPECT_TRUE(ran.err.starts_with(row.err)) << ran.err;
    EXPECT_EQ(ran.err.empty(), row.err.empty()) << ran.err;
  }
  EXPECT_TRUE(Exists(At("a.o")));  // the trash run found nothing to move
}

// The program's own run leaves its list to the process's end: what it
// writes and the status it ends with are those of any run.
TEST_F(RunTest, ARunEndingTheProcessWritesAndEndsAsAnyRun) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--list", "-0", "--masks", "*.o", Work()},
           {"--list", "--json", "--total", "--masks", "*.o", Work()},
           {"--list", "-0", "--masks", "*.zip", Work()}}) {
    SCOPED_TRACE(args[1] + " " + args[args.size() - 2]);
    CommandLineContext ending;
    ending.processEndsAfter = true;
    const Ran ran = RunArgs(args, ending);
    const Ran plain = RunArgs(args);
    EXPECT_EQ(ran.status, plain.status);
    EXPECT_EQ(ran.out, plain.out);
    EXPECT_EQ(ran.err, plain.err);
    EXPECT_EQ(ran.out.empty(), args[args.size() - 2] == "*.zip");
  }
}

// A listing that prints paths alone, in path order, stats no matched file:
// a file taken away between its folder's listing and its row is still listed,
// as the listing named it. Every run that prints, orders by or removes by a
// figure stats each file and so leaves the vanished one out.
TEST_F(RunTest, OnlyAPathListingInPathOrderStatsNoMatchedFile) {
  struct Case {
    std::vector<std::string> args;
    bool stats;
  };
  const std::vector<Case> table = {
      {{"--list", "-0"}, false},
      {{"--list", "-0", "--desc"}, false},
      {{"--list", "-0", "--no-subdirs"}, false},
      {{"--list"}, true},  // each line starts with its size
      {{"--list", "--json"}, true},
      {{"--list", "--total"}, true},
      {{"--list", "-0", "--sort", "size"}, true},
      {{"--list", "-0", "--sort", "modified"}, true},
      {{"--trash", "--dry-run", "-0"}, true},
  };
  for (const Case& row : table) {
    std::string shown;
    for (const std::string& arg : row.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    tree_.File("work/b.o", 2);
    testing::WrappedVisitors wrapped([&](const WalkFolder&, const DirEntry& entry) {
      if (entry.name == "b.o") {
        ASSERT_EQ(::unlink(At("b.o").c_str()), 0);
      }
    });
    CommandLineContext context;
    context.wrapWalk = wrapped.Wrapper();
    std::vector<std::string> args = row.args;
    args.insert(args.end(), {"--masks", "*.o", Work()});
    const Ran ran = RunArgs(args, context);
    EXPECT_EQ(ran.status, kExitFound);
    EXPECT_EQ(ran.out.find(At("b.o")) == std::string::npos, row.stats) << ran.out;
    EXPECT_NE(ran.out.find(At("a.o")), std::string::npos) << ran.out;
  }
}

TEST_F(RunTest, WithoutMasksTheSavedChoicesCount) {
  tree_.File("work/old.bak");
  tree_.File("work/desk.dsk");
  CommandLineContext context;
  UserChoices saved;  // first-run ticks: *.bak yes, *.dsk no
  context.savedChoices = [&] { return saved; };
  Ran ran = RunArgs({"--list", "-0", Work()}, context);
  EXPECT_EQ(ran.status, kExitFound);
  EXPECT_EQ(ran.out, At("old.bak") + '\0');

  // The custom field as well as the ticks, custom items first.
  saved.custom = true;
  saved.customType = "*.txt";
  ran = RunArgs({"--list", "-0", Work()}, context);
  EXPECT_EQ(ran.out, At("keep.txt") + '\0' + At("old.bak") + '\0');

  // Nothing chosen at all: the window's refusal.
  saved = {};
  saved.masks.fill(false);
  ran = RunArgs({"--list", Work()}, context);
  EXPECT_EQ(ran.status, kExitUsage);
  EXPECT_EQ(ran.err, "quillfen: " + std::string(kNoTypeMessage) + "\n");

  // Below the folder or not is the run's own choice, not the window's.
  saved.custom = true;
  saved.customType = "*.o";
  saved.searchSubdir = false;
  ran = RunArgs({"--list", "-0", Work()}, context);
  EXPECT_NE(ran.out.find(At("sub/c.o")), std::string::npos) << ran.out;

  // With masks given, the saved choices are not even read.
  int reads = 0;
  context.savedChoices = [&] {
    ++reads;
    return saved;
  };
  ran = RunArgs({"--list", "--masks", "*.bak", Work()}, context);
  EXPECT_EQ(ran.out, "0\t" + At("old.bak") + "\n");
  EXPECT_EQ(reads, 0);
}

TEST_F(RunTest, DeleteWithoutATerminalNeedsYes) {
  // The context is left at its defaults, with no terminal to ask on, so the run has to refuse
  // before it removes anything, and its message must name the option that would let it go on.
  Ran ran = RunArgs({"--delete", "--masks", "*.o", Work()});
  EXPECT_EQ(ran.status, kExitUsage);
  EXPECT_EQ(ran.out, "");
  EXPECT_NE(ran.err.find("--yes"), std::string::npos);
  EXPECT_TRUE(Exists(At("a.o")) && Exists(At("b.o")) && Exists(At("sub/c.o")));

  ran = RunArgs({"--delete", "--yes", "--quiet", "--masks", "*.o", Work()});
  EXPECT_EQ(ran.status, kExitFound);
  EXPECT_EQ(ran.out, "1\t" + At("a.o") + "\n2\t" + At("b.o") + "\n4\t" + At("sub/c.o") + "\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_FALSE(Exists(At("a.o")) || Exists(At("b.o")) || Exists(At("sub/c.o")));
  EXPECT_TRUE(Exists(At("keep.txt")));
}

TEST_F(RunTest, DeleteAsksOnATerminal) {
  const std::string question = "確定要永久刪除 3 個檔案（7 B），可釋放 0 B 嗎？此動作無法復原。 [y/N] ";
  for (const char* no : {"n\n", "\n", "", "yess\n"}) {
    CommandLineContext context;
    context.inTerminal = true;
    Answering answer(no);
    context.in = answer.fd();
    const Ran ran = RunArgs({"--delete", "--masks", "*.o", Work()}, context);
    EXPECT_EQ(ran.status, kExitNothingFound);
    EXPECT_TRUE(ran.err.starts_with(question)) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(Exists(At("a.o")) && Exists(At("b.o")) && Exists(At("sub/c.o")));
  }
  CommandLineContext context;
  context.inTerminal = true;
  Answering answer(" Yes \n");
  context.in = answer.fd();
  const Ran ran = RunArgs({"--delete", "--masks", "*.o", Work()}, context);
  EXPECT_EQ(ran.status, kExitFound);
  EXPECT_EQ(ran.err, question + "已永久刪除 3 個檔案（7 B）\n");
  EXPECT_FALSE(Exists(At("a.o")) || Exists(At("b.o")) || Exists(At("sub/c.o")));
}

// The question counts as the outcome does: the files inside a folder row,
// and the folder row itself with the folder inside it.
TEST_F(RunTest, TheQuestionAndTheSummaryCountWhatFolderRowsHold) {
  tree_.File("work/sub/deeper/d.o", 16);
  CommandLineContext context;
  context.inTerminal = true;
  Answering answer("y\n");
  context.in = answer.fd();
  const Ran ran = RunArgs({"--delete", "--masks", "a.o;sub/", Work()}, context);
  EXPECT_EQ(ran.status, kExitFound) << ran.err;
  EXPECT_EQ(ran.err,
            "確定要永久刪除 3 個檔案與 2 個資料夾（21 B），可釋放 0 B 嗎？此動作無法復原。 [y/N] 已永久刪除 3 個檔案與 2 "
            "個資料夾（21 B）\n");
  EXPECT_FALSE(Exists(At("a.o")) || Exists(At("sub")));
  EXPECT_TRUE(Exists(At("b.o")) && Exists(At("keep.txt")));
}

TEST_F(RunTest, DryRunTouchesNothing) {
  for (const char* mode : {"--trash", "--delete"}) {
    const Ran ran = RunArgs({mode, "--dry-run", "--total", "--masks", "*.o", Work()});
    EXPECT_EQ(ran.status, kExitFound);
    EXPECT_EQ(ran.out, "1\t" + At("a.o") + "\n2\t" + At("b.o") + "\n4\t" + At("sub/c.o") + "\n7\t共 3 個檔案\n");
    EXPECT_EQ(ran.err, "");
    EXPECT_TRUE(Exists(At("a.o")) && Exists(At("b.o")) && Exists(At("sub/c.o")));
  }
}

TEST_F(RunTest, TrashMovesEveryRowToTheUsersTrash) {
  const Ran ran = RunArgs({"--trash", "-0", "--masks", "*.o", Work()});
  EXPECT_EQ(ran.status, kExitFound);
  EXPECT_EQ(ran.out, At("a.o") + '\0' + At("b.o") + '\0' + At("sub/c.o") + '\0');
  EXPECT_EQ(ran.err, "已將 3 個檔案（7 B）丟到資源回收筒（仍佔用磁碟空間，直到清空資源回收筒）\n");
  EXPECT_FALSE(Exists(At("a.o")) || Exists(At("b.o")) || Exists(At("sub/c.o")));
  EXPECT_TRUE(Exists(tree_.Path("data/Trash/files/a.o")));
  EXPECT_TRUE(Exists(tree_.Path("data/Trash/info/c.o.trashinfo")));
}

// On a terminal the emptying asks first, with the record's counts; anything
// but yes leaves the trash as it was and the pass still undoable.
TEST_F(RunTest, EmptyingTheLastPassAsksOnATerminal) {
  CommandLineContext context;
  context.stateFolder = tree_.Path("state/quillfen");
  context.inTerminal = true;
  ASSERT_EQ(RunArgs({"--trash", "--quiet", "--masks", "*.o", Work()}, context).status, kExitFound);
  const std::string question = "確定要從資源回收筒永久刪除上次丟入的 3 個檔案（7 B）嗎？此動作無法復原。 [y/N] ";
  for (const char* no : {"n\n", "\n", ""}) {
    Answering answer(no);
    context.in = answer.fd();
    const Ran ran = RunArgs({"--empty-last-pass"}, context);
    EXPECT_EQ(ran.status, kExitNothingFound);
    EXPECT_EQ(ran.err, question + "quillfen: 已取消，未刪除任何檔案\n");
    EXPECT_TRUE(Exists(tree_.Path("data/Trash/files/a.o")));
  }
  Answering yes("y\n");
  context.in = yes.fd();
  const Ran ran = RunArgs({"--empty-last-pass"}, context);
  EXPECT_EQ(ran.status, kExitFound);
  EXPECT_EQ(ran.err, question + "已從資源回收筒永久刪除 3 個檔案（7 B）\n");
  EXPECT_TRUE(testing::NamesIn(tree_.Path("data/Trash/files")).empty());
  EXPECT_EQ(RunArgs({"--undo"}, context).status, kExitNothingFound);
}

TEST_F(RunTest, UndoPutsTheLastTrashPassBackAndAKillMidPassIsFinishedFirst) {
  CommandLineContext context;
  context.stateFolder = tree_.Path("state/quillfen");
  EXPECT_EQ(RunArgs({"--undo"}, context).status, kExitNothingFound);
  const FileIdentity a = testing::Identity(At("a.o"));
  ASSERT_EQ(RunArgs({"--trash", "--quiet", "--masks", "*.o", Work()}, context).status, kExitFound);
  // A file emptied from the trash meanwhile is named, and the rest come back.
  std::filesystem::remove(tree_.Path("data/Trash/files/b.o"));
  const Ran undone = RunArgs({"--undo"}, context);
  EXPECT_EQ(undone.status, kExitRemovalFailed);
  EXPECT_EQ(undone.out, "4\t" + At("sub/c.o") + "\n1\t" + At("a.o") + "\n");
  EXPECT_NE(undone.err.find("無法復原「" + At("b.o") + "」：資源回收筒中已沒有這個檔案"), std::string::npos)
      << undone.err;
  EXPECT_NE(undone.err.find("已復原 2 個檔案（5 B），1 個檔案無法復原，仍留在資源回收筒中\n"), std::string::npos)
      << undone.err;
  EXPECT_EQ(testing::Identity(At("a.o")), a);
  // Used up.
  EXPECT_EQ(RunArgs({"--undo"}, context).status, kExitNothingFound);
}

// Two journals a killed program left: one pass moved aside an item that is
// not its listed file while the listed name was taken again, the other
// searched a folder that is gone since. A removal run names both first.
TEST_F(RunTest, APassCutShortIsNamedBeforeTheRunsOwnWork) {
  CommandLineContext context;
  context.stateFolder = tree_.Path("state/quillfen");
  std::unique_ptr<RemovalJournal> kept, gone;
  ASSERT_EQ(
      RemovalJournal::Open(context.stateFolder, RemovalJournal::Mode::kDelete, Work(), testing::Identity(Work()), kept),
      0);
  kept->BeginGroup(0);
  kept->Add(0, "a.o", {.device = 1, .inode = 2});  // no file has this identity
  ASSERT_EQ(kept->Commit(), 0);
  const std::string aside = At(kept->AsideName(0));
  tree_.File("work/" + kept->AsideName(0), 16);
  kept->Keep();
  kept.reset();
  tree_.File("gone/x.o");
  ASSERT_EQ(RemovalJournal::Open(context.stateFolder, RemovalJournal::Mode::kTrash, tree_.Path("gone"),
                                 testing::Identity(tree_.Path("gone")), gone),
            0);
  gone->BeginGroup(0);
  gone->Add(0, "x.o", testing::Identity(tree_.Path("gone/x.o")));
  ASSERT_EQ(gone->Commit(), 0);
  gone->Keep();
  gone.reset();
  std::filesystem::remove_all(tree_.Path("gone"));

  const std::string lines[] = {
      "上次的刪除在完成前中斷了。下列項目不是列出的檔案，原名又已被占用，無法放回原處：",
      "「" + At("a.o") + "」現在位於「" + aside + "」",
      "上次在「" + tree_.Path("gone") +
          "」的刪除在完成前中斷了，而這個資料夾目前無法存取（已改名、已卸載或已變更）；資料夾回到原處後，下次啟動時會完"
          "成。",
      "沒有可以復原的資源回收筒動作",
  };
  std::string said;
  for (const std::string& line : lines) said += "quillfen: " + line + "\n";
  EXPECT_EQ(RunArgs({"--undo"}, context).err, said);
}

TEST_F(RunTest, ASwappedFileStopsThePassWithThree) {
  const std::string b = At("b.o");
  CommandLineContext context;
  // After the search, before b.o's turn, another file takes its name.
  context.wrapRemoval = [&](RemoveFunction remove) -> RemoveFunction {
    // Wraps the real removal and acts only when b.o's turn comes. The rename replaces the name in
    // one step, so the path still exists but leads to a different file from the one the search
    // listed.
    return [&b, remove](const RemovalItem& item, bool recycle) {
      if (item.path == b) {
        testing::WriteBytes(b + ".new", "xx");
        if (::rename((b + ".new").c_str(), b.c_str()) != 0) std::abort();
      }
      return remove(item, recycle);
    };
  };
  const Ran ran = RunArgs({"--delete", "--yes", "--masks", "*.o", Work()}, context);
  EXPECT_EQ(ran.status, kExitRemovalFailed);
  EXPECT_EQ(ran.out, "1\t" + At("a.o") + "\n");  // what went
  // The summary of what did go comes first, and the reason for stopping follows on a line of its
  // own.
  EXPECT_NE(ran.err.find("已永久刪除 1 個檔案（1 B）\nquillfen: "), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find(b), std::string::npos) << ran.err;
  EXPECT_FALSE(Exists(At("a.o")));
  EXPECT_EQ(testing::ReadBytes(b), "xx");  // the newcomer stays, and so does the rest
  EXPECT_TRUE(Exists(At("sub/c.o")));
}

// A folder row holding a folder of its own name (a nested __pycache__):
// each count of it says the same, its files and every folder, each once.
TEST_F(RunTest, EveryCountOfANestedFolderRowAgrees) {
  const std::string files = "2 個檔案與 2 個資料夾（7 B）";
  struct Case {
    std::vector<std::string> args;
    std::string out;               // the end of stdout
    std::vector<std::string> err;  // in stderr, in order
  };
  const std::vector<Case> cases = {
      {{"--list", "--json", "--total"}, "{\"files\":2,\"folders\":2,\"bytes\":7,\"disk\":0}\n", {}},
      {{"--list", "--total"}, "7\t共 2 個檔案與 2 個資料夾\n", {}},
      {{"--delete"},
       "",
       {"確定要永久刪除 " + files + "，可釋放 0 B 嗎？", "刪除中：2 / 2 個檔案，7 B / 7 B", "已永久刪除 " + files + "\n",
        "\n磁碟可用空間"}},  // measured, on a line of its own at a terminal
      {{"--trash", "--json", "--total"},
       "{\"files\":2,\"folders\":2,\"bytes\":7,\"disk\":0}\n",
       {"丟到資源回收筒中：2 / 2 個檔案", "已將 " + files + "丟到資源回收筒"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    tree_.File("work/pkg/__pycache__/m.pyc", 3);
    tree_.File("work/pkg/__pycache__/__pycache__/n.pyc", 4);
    CommandLineContext context;
    context.inTerminal = true;
    context.errTerminal = true;  // the progress line too
    Answering answer("y\n");
    context.in = answer.fd();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--masks", "__pycache__/", Work()});
    const Ran ran = RunArgs(args, context);
    EXPECT_EQ(ran.status, kExitFound) << ran.err;
    EXPECT_TRUE(ran.out.ends_with(c.out)) << ran.out;
    std::size_t at = 0;
    for (const std::string& part : c.err) {
      at = ran.err.find(part, at);
      ASSERT_NE(at, std::string::npos) << part << " in " << ran.err;
    }
  }
}

// Two masks that overlap list a file twice: the pass removes it once, its
// second row goes with it, and it is counted once.
TEST_F(RunTest, AFileListedTwiceIsRemovedOnce) {
  struct Case {
    const char* mode;
    const char* summary;
  };
  for (const Case& c :
       {Case{"--delete", "已永久刪除 1 個檔案（3 B）\n"}, Case{"--trash", "已將 1 個檔案（3 B）丟到資源回收筒（仍佔用磁碟空間，直到清空資源回收筒）\n"}}) {
    SCOPED_TRACE(c.mode);
    tree_.File("work/twice.c~", 3);
    const Ran ran = RunArgs({c.mode, "--yes", "--masks", "*~;*.*~", Work()});
    EXPECT_EQ(ran.status, kExitFound) << ran.err;
    EXPECT_EQ(ran.out, "3\t" + At("twice.c~") + "\n3\t" + At("twice.c~") + "\n");  // both rows went
    EXPECT_EQ(ran.err, c.summary);
    EXPECT_FALSE(Exists(At("twice.c~")));
  }
}

// A folder row holding its own file system's mount point is known not to
// go: the pass skips it, says so, and removes the rest (exit 3: not every
// row went).
TEST_F(RunTest, AFolderRowWithAMountInsideIsSkippedWithANote) {
  if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
  tree_.File("work/cache/mnt/.keep", 0);
  tree_.File("work/cache/x.o", 5);
  const std::string mount = At("cache/mnt");
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount: " << errno;
  const Ran ran = RunArgs({"--delete", "--yes", "--masks", "*.o;cache/", Work()});
  ::umount(mount.c_str());
  EXPECT_EQ(ran.status, kExitRemovalFailed) << ran.err;
  EXPECT_EQ(ran.out, "1\t" + At("a.o") + "\n2\t" + At("b.o") + "\n4\t" + At("sub/c.o") + "\n");
  EXPECT_EQ(ran.err, "已永久刪除 3 個檔案（7 B），略過 1 個無法刪除的項目\n");
  EXPECT_TRUE(Exists(At("cache/x.o")));
}

// With --keep-going two failing rows among good ones stay, every other row
// goes, and each failure is named at the end; without it the first stops the pass.
TEST_F(RunTest, KeepGoingGoesPastFailuresAndNamesEachAtTheEnd) {
  tree_.File("work/d.o", 16);
  struct Case {
    bool keepGoing;
    std::vector<std::string> gone;
    std::size_t named;
  };
  for (const Case& c : {Case{true, {"a.o", "d.o"}, 2}, Case{false, {"a.o"}, 1}}) {
    SCOPED_TRACE(c.keepGoing);
    for (const char* name : {"a.o", "b.o", "d.o", "sub/c.o"}) tree_.File("work/" + std::string(name), 1);
    CommandLineContext context;
    context.stateFolder = tree_.Path("state/quillfen");  // with the pass's journal, as a real run keeps it
    // After the search, b.o and sub/c.o are swapped for other files of their
    // names, which the pass refuses.
    const std::vector<std::string> refused = {At("b.o"), At("sub/c.o")};
    context.wrapRemoval = [&](RemoveFunction remove) -> RemoveFunction {
      return [&refused, remove](const RemovalItem& item, bool recycle) {
        if (std::find(refused.begin(), refused.end(), item.path) != refused.end()) {
          const std::string path(item.path);
          testing::WriteBytes(path + ".new", "xx");
          if (::rename((path + ".new").c_str(), path.c_str()) != 0) std::abort();
        }
        return remove(item, recycle);
      };
    };
    std::vector<std::string> args = {"--delete", "--yes", "--masks", "*.o", Work()};
    if (c.keepGoing) args.insert(args.begin() + 1, "--keep-going");
    const Ran ran = RunArgs(args, context);
    EXPECT_EQ(ran.status, kExitRemovalFailed);
    for (const std::string& name : c.gone) EXPECT_FALSE(Exists(At(name))) << name;
    for (const std::string& path : refused) EXPECT_TRUE(Exists(path)) << path;
    std::size_t named = 0;
    for (const std::string& path : refused) named += ran.err.find("「" + path + "」") != std::string::npos;
    EXPECT_EQ(named, c.named) << ran.err;
  }
}

// Runs `args` on a thread of its own while the test sends Ctrl+C at `gate`:
// once the run waits there, the signal goes to the process, and the gate
// opens once the handler has raised the flag.
Ran InterruptedAt(Gate& gate, const std::vector<std::string>& args, CommandLineContext context) {
  // Made before the thread starts, so that the handlers are in place when SIGINT arrives; by
  // default the signal would end the test program. The run watches the flag inside it.
  StopSignals signals;
  context.stop = &signals.request();
  Ran ran{};
  std::thread run([&] { ran = RunArgs(args, context); });
  while (gate.Waiting() == 0) std::this_thread::yield();
  EXPECT_EQ(::kill(::getpid(), SIGINT), 0);
  while (!signals.request().stop.load()) std::this_thread::yield();
  // Opened only now, so the held step goes on with the stop already requested and the outcome does
  // not depend on timing.
  gate.Open();
  // The result is written by the other thread and may be read only after the join.
  run.join();
  return ran;
}

TEST_F(RunTest, CtrlCStopsASearch) {
  for (const char* mode : {"--list", "--trash"}) {
    SCOPED_TRACE(mode);
    Gate gate;
    std::atomic<bool> first{true};
    testing::WrappedVisitors wrapped([&](const WalkFolder&, const DirEntry&) {
      // Two threads walk the tree, so the exchange picks exactly one visit to wait at the gate;
      // the others go straight on.
      if (first.exchange(false)) gate.Wait();
    });
    CommandLineContext context;
    context.wrapWalk = wrapped.Wrapper();
    const Ran ran = InterruptedAt(gate, {mode, "--masks", "*", Work()}, context);
    EXPECT_EQ(ran.status, 130);
    EXPECT_TRUE(ran.err.starts_with("quillfen: 搜尋已停止")) << ran.err;
    // The trash run stops before its pass: every file is still there, and none is listed as gone.
    if (mode == std::string("--trash")) {
      // A stopped --list may print the rows it had finished, and how many varies, so only the
      // trash run's output is checked.
      EXPECT_EQ(ran.out, "");
    }
    EXPECT_TRUE(Exists(At("a.o")) && Exists(At("b.o")) && Exists(At("sub/c.o")) && Exists(At("keep.txt")));
  }
}

TEST_F(RunTest, CtrlCStopsAPassAfterTheCurrentFile) {
  Gate gate;
  CommandLineContext context;
  context.wrapRemoval = [&](RemoveFunction remove) -> RemoveFunction {
    return [&gate, remove](const RemovalItem& item, bool recycle) {
      // Row 0 is a.o, first in path order. Holding it here makes the stop arrive while its removal
      // is under way: that file is still finished and listed, and b.o is not begun.
      if (item.row == 0) gate.Wait();
      return remove(item, recycle);
    };
  };
  const Ran ran = InterruptedAt(gate, {"--delete", "--yes", "--masks", "*.o", Work()}, context);
  EXPECT_EQ(ran.status, 130);
  EXPECT_EQ(ran.out, "1\t" + At("a.o") + "\n");
  EXPECT_EQ(ran.err, "已永久刪除 1 個檔案（1 B）（已停止）\n");
  EXPECT_FALSE(Exists(At("a.o")));
  EXPECT_TRUE(Exists(At("b.o")) && Exists(At("sub/c.o")));
}

TEST_F(RunTest, CtrlCAnswersTheQuestionNo) {
  // The question waits on a pipe that never answers; the signal ends the wait.
  int fds[2];
  // Both ends stay open until the run is joined. Closing the write end sooner would be end of
  // input, which also counts as no, and the signal would no longer be what ends the wait.
  ASSERT_EQ(::pipe(fds), 0);
  StopSignals signals;
  CommandLineContext context;
  context.stop = &signals.request();
  context.inTerminal = true;
  context.in = fds[0];
  // Lives outside the thread because the loop below polls it for the question; the output capture
  // is used by the run alone.
  Capture err;
  std::thread run([&] {
    Capture out;
    context.out = out.fd();
    context.err = err.fd();
    EXPECT_EQ(RunCommandLine(Options({"--delete", "--masks", "*.o", Work()}), context), 130);
  });
  // The question written is the gate: the run waits for its answer. The
  // signal must reach the thread that waits, as it does in the program,
  // where no other thread is left by then: this one holds it off.
  while (err.Text().find("[y/N]") == std::string::npos) std::this_thread::yield();
  sigset_t interrupt, before;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  // Blocks the signal for this thread alone, and only after the other one has started: a new
  // thread inherits the mask of its creator, so blocking earlier would keep SIGINT from the run
  // too.
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &interrupt, &before), 0);
  EXPECT_EQ(::kill(::getpid(), SIGINT), 0);
  run.join();
  // Puts the earlier mask back, so that Ctrl+C reaches this thread again in later tests.
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_TRUE(Exists(At("a.o")) && Exists(At("b.o")) && Exists(At("sub/c.o")));
}

}  // namespace
}  // namespace quillfen
