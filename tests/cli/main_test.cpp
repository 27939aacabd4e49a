#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>

#include <functional>

#include "../platform/private_mounts.h"
#include "actions/removal_run.h"
#include "actions/search_texts.h"
#include "cli/command_line_options.h"
#include "cli/command_line_run.h"
#include "git_repo.h"
#include "kill_at_gate.h"
#include "capture.h"
#include "temp_tree.h"

extern char** environ;

namespace quillfen {
namespace {

using testing::Exists;
using testing::TempTree;

struct Exited {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `args`, no display of any kind, HOME and the XDG
// folders in `home`, and standard input from /dev/null. Its standard output
// goes to `out` when given, else it is captured.
Exited RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                  int out = -1) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view e = *entry;
    if (e.starts_with("DISPLAY=") || e.starts_with("WAYLAND_DISPLAY=") || e.starts_with("QT_QPA_PLATFORM=") ||
        e.starts_with("HOME=") || e.starts_with("XDG_")) {
      continue;
    }
    environment.emplace_back(e);
  }
  environment.push_back("HOME=" + home);
  environment.push_back("XDG_DATA_HOME=" + home + "/data");
  environment.push_back("XDG_CONFIG_HOME=" + home + "/config");
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
  for (std::string& e : environment) envp.push_back(e.data());
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  envp.push_back(nullptr);
  argv.push_back(nullptr);

  const int captured = ::memfd_create("out", MFD_CLOEXEC);
  const int err = ::memfd_create("err", MFD_CLOEXEC);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in, 0);
    ::dup2(out >= 0 ? out : captured, 1);
    ::dup2(err, 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  Exited exited;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) exited.status = WEXITSTATUS(status);
  exited.out = testing::ReadWhole(captured);
  exited.err = testing::ReadWhole(err);
  ::close(captured);
  ::close(err);
  ::close(in);
  return exited;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.File("work/a.o", 1);
    tree_.File("work/sub/b.o", 2);
    tree_.File("work/keep.txt", 4);
    tree_.Folder("home");
  }
  Exited RunArgs(const std::vector<std::string>& args, int out = -1) {
    return RunProgram(QUILLFEN_PROGRAM, args, tree_.Path("home"), out);
  }
  std::string At(const std::string& name) const { return tree_.Path("work/" + name); }

  TempTree tree_;
};

TEST_F(ProgramTest, ExitStatusesWithoutADisplay) {
  const std::string work = tree_.Path("work");
  for (const auto& [file, seconds] : {std::pair{"a.o", 1'000'000'000}, std::pair{"sub/b.o", 2'000'000'000}}) {
    const timespec both[2] = {{.tv_sec = seconds, .tv_nsec = 0}, {.tv_sec = seconds, .tv_nsec = 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, At(file).c_str(), both, 0), 0);
  }
  const std::string tryHelp = "請執行「quillfen --help」查看用法。\n";
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Row> table = {
      {{"--list", "--masks", "*.o", work}, 0, "1\t" + At("a.o") + "\n2\t" + At("sub/b.o") + "\n", ""},
      {{"--list", "--masks", "*.zip", work}, 1, "", ""},
      // The window's words for a folder that is not there.
      {{"--list", "--masks", "*.o", At("gone")}, 2, "", "quillfen: 資料夾不存在：「" + At("gone") + "/」\n"},
      {{"--list"}, 2, "", "quillfen: " + std::string(kNoFolderMessage) + "\n" + tryHelp},
      {{"--list", "--bogus", work}, 2, "", "quillfen: 不明的選項「--bogus」\n" + tryHelp},
      {{"--delete", "--masks", "*.o", work}, 2, "", "quillfen: 永久刪除前須在終端機上確認；不經確認請加上 --yes\n"},
      {{"--trash", "--dry-run", "-0", "--masks", "*.o", work}, 0, At("a.o") + '\0' + At("sub/b.o") + '\0', ""},
      {{"--delete", "--yes", "--json", "--masks", "*.o", work},
       0,
       "{\"path\":\"" + At("a.o") +
           "\",\"bytes\":1,\"disk\":0,\"modified\":1000000000,\"modified_utc\":\"2001-09-09T01:46:40Z\"}\n" + "{\"path\":\"" +
           At("sub/b.o") + "\",\"bytes\":2,\"disk\":0,\"modified\":2000000000,\"modified_utc\":\"2033-05-18T03:33:20Z\"}\n",
       "已永久刪除 2 個檔案（3 B）\n"},
      {{"--delete", "--yes", "--masks", "*.o", work}, 1, "", ""},  // nothing left to find
  };
  for (const Row& row : table) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Exited exited = RunArgs(row.args);
    EXPECT_EQ(exited.status, row.status);
    EXPECT_EQ(exited.out, row.out);
    EXPECT_EQ(exited.err, row.err);
    // Only the run that says so removes anything.
    EXPECT_EQ(Exists(At("a.o")), !(row.args.size() > 1 && row.args[1] == "--yes") && &row < &table[8]);
  }
  EXPECT_TRUE(Exists(At("keep.txt")));
}

// Each kind of usage error, as the program says it: the sentence, then the
// hint of --help, status 2, nothing on stdout and nothing touched.
TEST_F(ProgramTest, UsageErrorsSayWhatIsWrongInChinese) {
  const std::string work = tree_.Path("work");
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"--list", "--bogus", work}, "不明的選項「--bogus」"},
      {{"--masks", "*.o", work}, "須指定 --list、--trash、--delete 或 --undo 其中之一"},
      {{"--delete", "--yes", work, work}, "只能指定一個資料夾"},
      {{"--list", "--trash", work}, "--list 與 --trash 不能同時使用"},
      {{"--trash", work, "--masks"}, "--masks 之後須指定 LIST"},
      {{"--delete", "--yes", "--masks= ; ", work}, "--masks 至少須有一個檔案類型（所有檔案請用 '*.*'）"},
      {{"--list", "--sort", "name", work}, "--sort 只接受 path、size 或 modified，不接受「name」"},
      {{"--list", "-0", "--json", work}, "-0 與 --json 不能同時使用"},
      {{"--list", "-0", "--total", work}, "-0 與 --total 不能同時使用：-0 只寫出路徑"},
      {{"--list", "--yes", work}, "--yes 只能用於 --trash、--delete 與 --empty-last-pass"},
      {{"--undo", work}, "--undo 不接受資料夾"},
      {{"--undo", "--total"}, "--undo 只接受 --quiet、-0 與 --json 選項"},
      {{"--trash", "file://server/share"}, "「file://server/share」不是本機的資料夾"},
  };
  for (const auto& [args, message] : table) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Exited exited = RunArgs(args);
    EXPECT_EQ(exited.status, 2);
    EXPECT_EQ(exited.out, "");
    EXPECT_EQ(exited.err, "quillfen: " + message + "\n請執行「quillfen --help」查看用法。\n");
  }
  EXPECT_TRUE(Exists(At("a.o")));
  EXPECT_TRUE(Exists(At("sub/b.o")));
}

// The program itself counts a folder row holding a folder alike on both
// streams: the total of the rows that went and the summary.
// Guarded rows are listed with their reason and never removed, by either
// pass; the pass says how many it left, and exits as for rows it skipped.
TEST_F(ProgramTest, GuardedRowsAreListedAndNeverRemoved) {
  if (!testing::HaveGit()) GTEST_SKIP() << "git is not installed";
  const std::pair<const char*, const char*> modes[] = {
      {"--trash", "已將 3 個檔案（8 B）丟到資源回收筒，略過 4 個受保護的項目（仍佔用磁碟空間，直到清空資源回收筒）\n"},
      {"--delete", "已永久刪除 3 個檔案（8 B），略過 4 個受保護的項目\n"}};
  for (const auto& [mode, summary] : modes) {
    SCOPED_TRACE(mode);
    tree_.File("work/repo/model.o", 3);
    tree_.File("work/repo/stray.o", 5);
    tree_.File("work/repo/build/CMakeLists.txt", 1);
    tree_.File("work/repo/build/x.o", 7);
    tree_.File("work/repo/lib/.git/HEAD", 1);
    tree_.File("work/kept/.quillfen-keep", 0);
    tree_.File("work/kept/k.o", 9);
    ASSERT_TRUE(testing::RunGit(At("repo"), "init -q"));
    ASSERT_TRUE(testing::RunGit(At("repo"), "add model.o build/CMakeLists.txt"));
    const std::string masks = "*.o;build/;lib/";

    const Exited listed = RunArgs({"--list", "--json", "--masks", masks, tree_.Path("work")});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Each row ends with its time.
    for (const std::string& line : {"{\"path\":\"" + At("repo/model.o") + "\",\"bytes\":3,\"disk\":0,\"guard\":\"tracked\"",
                                    "{\"path\":\"" + At("repo/stray.o") + "\",\"bytes\":5,\"disk\":0",
                                    "{\"path\":\"" + At("kept/k.o") + "\",\"bytes\":9,\"disk\":0,\"guard\":\"keep-file\""})
      EXPECT_NE(listed.out.find(line + ",\"modified\":"), std::string::npos) << line << "\n" << listed.out;
    EXPECT_NE(listed.out.find("\"guard\":\"own-git\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(At("repo/build/") + "\",\"bytes\":8,\"disk\":0,\"folder\":true,\"files\":2,\"folders\":0,"
                                                  "\"mount\":false,\"guard\":\"tracked\",\"modified\":"),
              std::string::npos)
        << listed.out;

    std::vector<std::string> args{mode, "--masks", masks, tree_.Path("work")};
    if (std::string_view(mode) == "--delete") args.insert(args.begin() + 1, "--yes");
    const Exited removed = RunArgs(args);
    EXPECT_EQ(removed.status, 3) << removed.err;
    EXPECT_EQ(removed.out, "1\t" + At("a.o") + "\n5\t" + At("repo/stray.o") + "\n2\t" + At("sub/b.o") + "\n");
    EXPECT_EQ(removed.err, summary);
    EXPECT_FALSE(Exists(At("repo/stray.o")) || Exists(At("a.o")));
    EXPECT_TRUE(Exists(At("repo/model.o")) && Exists(At("repo/build/x.o")) && Exists(At("repo/lib/.git/HEAD")) &&
                Exists(At("kept/k.o")));
    tree_.File("work/a.o", 1);
    tree_.File("work/sub/b.o", 2);
    std::filesystem::remove_all(At("repo"));
  }
}

// Git's library is loaded only once a search meets a repository: a run that
// meets none never pays for it, and one that does still reads what it tracks.
// The loader names every library it loads when LD_DEBUG asks it to.
TEST_F(ProgramTest, GitsLibraryIsLoadedOnlyWhenASearchMeetsARepository) {
  if (!testing::HaveGit()) GTEST_SKIP() << "git is not installed";
  tree_.File("work/repo/model.o", 3);
  ASSERT_EQ(::setenv("LD_DEBUG", "files", 1), 0);
  const Exited without = RunArgs({"--list", "--masks", "*.o", tree_.Path("work")});
  ASSERT_TRUE(testing::RunGit(At("repo"), "init -q"));
  ASSERT_TRUE(testing::RunGit(At("repo"), "add model.o"));
  const Exited with = RunArgs({"--list", "--json", "--masks", "*.o", tree_.Path("work")});
  ::unsetenv("LD_DEBUG");
  EXPECT_EQ(without.status, 0);
  EXPECT_EQ(without.err.find("libgit2"), std::string::npos) << without.err;
  EXPECT_NE(without.out.find(At("repo/model.o")), std::string::npos);
  EXPECT_EQ(with.status, 0);
  EXPECT_NE(with.err.find("libgit2"), std::string::npos) << with.err;
  EXPECT_NE(with.out.find("\"path\":\"" + At("repo/model.o") + "\",\"bytes\":3,\"disk\":0,\"guard\":\"tracked\""),
            std::string::npos)
      << with.out;
}

// A Git library that cannot be loaded fails a search that meets a
// repository, saying what the loader said, rather than guarding nothing the
// repository tracks; a search that meets none lists as before. The library
// the loader finds is hidden behind an empty file, in this test's own mounts.
TEST_F(ProgramTest, AGitLibraryThatCannotBeLoadedFailsOnlyASearchThatMeetsARepository) {
  if (!testing::HaveGit()) GTEST_SKIP() << "git is not installed";
  if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
  tree_.File("work/repo/model.o", 3);
  ASSERT_TRUE(testing::RunGit(At("repo"), "init -q"));
  ASSERT_TRUE(testing::RunGit(At("repo"), "add model.o"));
  ASSERT_EQ(::setenv("LD_DEBUG", "files", 1), 0);
  const Exited found = RunArgs({"--list", "--masks", "*.o", tree_.Path("work")});
  ::unsetenv("LD_DEBUG");
  const std::string init = "calling init: ";
  std::string library;
  for (std::size_t at = found.err.find(init); at != std::string::npos; at = found.err.find(init, at + 1)) {
    const std::size_t from = at + init.size();
    const std::string path = found.err.substr(from, found.err.find('\n', from) - from);
    if (path.find("libgit2") != std::string::npos) library = std::filesystem::canonical(path).string();
  }
  ASSERT_FALSE(library.empty()) << found.err;
  ASSERT_EQ(::mount("/dev/null", library.c_str(), nullptr, MS_BIND, nullptr), 0) << errno;

  const Exited failed = RunArgs({"--list", "--masks", "*.o", tree_.Path("work")});
  const Exited elsewhere = RunArgs({"--list", "--masks", "*.o", At("sub")});
  ::umount2(library.c_str(), MNT_DETACH);
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err.rfind("quillfen: 搜尋失敗：", 0), 0u) << failed.err;
  EXPECT_NE(failed.err.find("libgit2"), std::string::npos) << failed.err;
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
  EXPECT_EQ(elsewhere.out, "2\t" + At("sub/b.o") + "\n");
}

// JSON says what each row takes on disk, a folder row's files and a file
// with two links inside it once, and the total sums them; sizes stay bytes.
TEST_F(ProgramTest, JsonSaysWhatEachRowTakesOnDisk) {
  std::filesystem::create_directories(At("pkg/__pycache__"));
  std::ofstream(At("written.o"), std::ios::binary) << std::string(6000, 'x');
  std::ofstream(At("pkg/__pycache__/m.pyc"), std::ios::binary) << std::string(9000, 'y');
  ASSERT_EQ(::link(At("pkg/__pycache__/m.pyc").c_str(), At("pkg/__pycache__/m-again.pyc").c_str()), 0);
  const auto disk = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? std::to_string(static_cast<std::uint64_t>(st.st_blocks) * 512) : "?";
  };
  const Exited exited =
      RunArgs({"--list", "--json", "--total", "--masks", "__pycache__/;written.o;a.o", tree_.Path("work")});
  EXPECT_EQ(exited.status, 0) << exited.err;
  const std::string folderDisk = disk(At("pkg/__pycache__/m.pyc"));
  EXPECT_NE(exited.out.find("{\"path\":\"" + At("written.o") + "\",\"bytes\":6000,\"disk\":" + disk(At("written.o")) + ","),
            std::string::npos)
      << exited.out;
  EXPECT_NE(exited.out.find("{\"path\":\"" + At("a.o") + "\",\"bytes\":1,\"disk\":0,"), std::string::npos) << exited.out;
  EXPECT_NE(exited.out.find("{\"path\":\"" + At("pkg/__pycache__/") + "\",\"bytes\":9000,\"disk\":" + folderDisk + ","),
            std::string::npos)
      << exited.out;
  const std::uint64_t total = std::stoull(disk(At("written.o"))) + std::stoull(folderDisk);
  EXPECT_TRUE(exited.out.ends_with(",\"bytes\":15001,\"disk\":" + std::to_string(total) + "}\n")) << exited.out;
}

TEST_F(ProgramTest, TheTotalAndTheSummaryOfATrashPassAgree) {
  tree_.File("work/pkg/__pycache__/m.pyc", 3);
  tree_.File("work/pkg/__pycache__/__pycache__/n.pyc", 4);
  const Exited exited = RunArgs({"--trash", "--json", "--total", "--masks", "__pycache__/", tree_.Path("work")});
  EXPECT_EQ(exited.status, 0) << exited.err;
  EXPECT_TRUE(exited.out.ends_with("\n{\"files\":2,\"folders\":2,\"bytes\":7,\"disk\":0}\n")) << exited.out;
  EXPECT_EQ(exited.err, "已將 2 個檔案與 2 個資料夾（7 B）丟到資源回收筒（仍佔用磁碟空間，直到清空資源回收筒）\n");
  EXPECT_FALSE(Exists(At("pkg/__pycache__")));
}

// The last trash pass is deleted from the trash, and nothing else there:
// without a terminal only with --yes; then there is nothing left to empty.
TEST_F(ProgramTest, EmptyingTheLastPassDeletesExactlyItsItemsFromTheTrash) {
  tree_.File("work/pkg/__pycache__/m.pyc", 3);
  ASSERT_EQ(RunArgs({"--trash", "--masks", "*.o;__pycache__/", tree_.Path("work")}).status, 0);
  const std::string trash = tree_.Path("home/data/Trash/");
  tree_.File("home/data/Trash/files/theirs.o", 9);
  tree_.File("home/data/Trash/info/theirs.o.trashinfo", 0);

  const Exited refused = RunArgs({"--empty-last-pass"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "quillfen: 永久刪除前須在終端機上確認；不經確認請加上 --yes\n");
  EXPECT_EQ(testing::NamesIn(trash + "files").size(), 4u);

  const Exited emptied = RunArgs({"--empty-last-pass", "--yes"});
  EXPECT_EQ(emptied.status, 0) << emptied.err;
  EXPECT_EQ(emptied.out, "");
  EXPECT_EQ(emptied.err, "已從資源回收筒永久刪除 3 個檔案與 1 個資料夾（6 B）\n");
  EXPECT_EQ(testing::NamesIn(trash + "files"), std::set<std::string>{"theirs.o"});
  EXPECT_EQ(testing::NamesIn(trash + "info"), std::set<std::string>{"theirs.o.trashinfo"});

  const Exited again = RunArgs({"--empty-last-pass", "--yes"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "quillfen: 沒有上次丟到資源回收筒的項目可以清除\n");
  EXPECT_EQ(RunArgs({"--undo"}).status, 1);
}

TEST_F(ProgramTest, AReaderThatGoesAwayEndsTheListQuietly) {
  for (int i = 0; i < 2000; ++i) tree_.File("work/many/" + std::to_string(i) + ".o");
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  ::close(pipe[0]);
  const Exited exited = RunArgs({"--list", "--masks", "*.o", tree_.Path("work")}, pipe[1]);
  ::close(pipe[1]);
  EXPECT_EQ(exited.status, 0);
  EXPECT_EQ(exited.err, "");
}

TEST_F(ProgramTest, AnOutputThatCannotBeWrittenExitsTwoSayingWhyInEveryMode) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  const std::string work = tree_.Path("work");
  const std::string said = "quillfen: 無法寫入標準輸出：磁碟空間不足\n";
  // In this order: the trash pass leaves the record the undo takes.
  const std::vector<std::vector<std::string>> runs = {
      {"--help"},
      {"--version"},
      {"--list", "--masks", "*.o", work},
      {"--list", "--total", "--masks", "*.zip", work},  // no row, but the total
      {"--trash", "--masks", "*.o", work},
      {"--undo"},
      {"--delete", "--yes", "--masks", "*.o", work},
  };
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Exited exited = RunArgs(args, full);
    EXPECT_EQ(exited.status, 2);
    EXPECT_NE(exited.err.find(said), std::string::npos) << exited.err;
  }
  // What the runs did is done, only not written: the undo put the trashed files back.
  EXPECT_FALSE(Exists(At("a.o")));
  EXPECT_TRUE(Exists(At("keep.txt")));
  ::close(full);
}

TEST_F(ProgramTest, WithoutMasksReadsTheWindowsSettingsAndNeverWritesThem) {
  // A portable copy reads Setting.ini beside itself.
  tree_.Folder("bin");
  const std::string program = tree_.Path("bin/quillfen");
  std::filesystem::copy_file(QUILLFEN_PROGRAM, program);
  const std::string settings = "[SearchType]\r\nCustom=1\r\nCustomType=*.txt\r\n*.obj=0\r\n";
  testing::WriteBytes(tree_.Path("bin/Setting.ini"), settings);
  const Exited exited = RunProgram(program, {"--list", "-0", tree_.Path("work")}, tree_.Path("home"));
  EXPECT_EQ(exited.status, 0);
  EXPECT_EQ(exited.out, At("keep.txt") + '\0');
  EXPECT_EQ(testing::ReadBytes(tree_.Path("bin/Setting.ini")), settings);
  EXPECT_FALSE(Exists(tree_.Path("home/config")));
}

// With mounts below the folder, a tmpfs and a bind mount of one of its own
// folders: --one-file-system, or the window's saved choice when no masks
// are given, lists nothing on either; otherwise both are searched.
TEST_F(ProgramTest, OneFileSystemListsNothingOnAnotherMount) {
  if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
  tree_.Folder("work/tmp");
  tree_.Folder("work/bound");
  if (::mount("tmpfs", At("tmp").c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount: " << errno;
  if (::mount(At("sub").c_str(), At("bound").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    ::umount2(At("tmp").c_str(), MNT_DETACH);
    GTEST_SKIP() << "cannot bind-mount: " << errno;
  }
  tree_.File("work/tmp/c.o", 8);
  tree_.Folder("bin");
  const std::string program = tree_.Path("bin/quillfen");
  std::filesystem::copy_file(QUILLFEN_PROGRAM, program);
  const std::string everything =
      At("a.o") + '\0' + At("bound/b.o") + '\0' + At("sub/b.o") + '\0' + At("tmp/c.o") + '\0';
  const std::string ownOnly = At("a.o") + '\0' + At("sub/b.o") + '\0';
  struct Case {
    std::string saved;  // Setting.ini beside the program
    std::vector<std::string> args;
    std::string out;
  };
  const std::string savedMasks = "[SearchType]\r\nCustom=1\r\nCustomType=*.o\r\n*.obj=0\r\n";
  const std::vector<Case> cases = {
      {"", {"--masks", "*.o"}, everything},
      {"", {"--masks", "*.o", "--one-file-system"}, ownOnly},
      {savedMasks, {}, everything},
      {savedMasks + "[Quillfen]\r\nOneFileSystem=1\r\n", {}, ownOnly},
      {savedMasks, {"--one-file-system"}, ownOnly},
      // Masks given: the window's saved choices are not read at all.
      {savedMasks + "[Quillfen]\r\nOneFileSystem=1\r\n", {"--masks", "*.o"}, everything},
  };
  for (const Case& c : cases) {
    testing::WriteBytes(tree_.Path("bin/Setting.ini"), c.saved);
    std::vector<std::string> args = {"--list", "-0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(tree_.Path("work"));
    const Exited exited = RunProgram(program, args, tree_.Path("home"));
    EXPECT_EQ(exited.status, 0) << exited.err;
    EXPECT_EQ(exited.out, c.out) << ::testing::PrintToString(args) << " with " << c.saved;
  }
  ::umount2(At("bound").c_str(), MNT_DETACH);
  ::umount2(At("tmp").c_str(), MNT_DETACH);
}

// Old sources beside a fresh target/: --idle 30 lists it, and leaves it out
// once a source is edited, saying so; the window's saved IdleDays applies
// without masks unless --idle is given.
TEST_F(ProgramTest, IdleListsOnlyRowsOfIdleProjects) {
  const std::time_t old = std::time(nullptr) - 60 * 86400;
  for (const char* file : {"idle/app/Cargo.toml", "idle/app/src/main.rs"}) {
    tree_.File(file, 1);
    const struct timespec times[2] = {{.tv_sec = old, .tv_nsec = 0}, {.tv_sec = old, .tv_nsec = 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree_.Path(file).c_str(), times, 0), 0);
  }
  tree_.File("idle/app/target/debug/app", 3);
  tree_.Folder("bin");
  const std::string program = tree_.Path("bin/quillfen");
  std::filesystem::copy_file(QUILLFEN_PROGRAM, program);
  const std::string target = tree_.Path("idle/app/target/") + '\0';
  const std::string savedMasks = "[SearchType]\r\nCustom=1\r\nCustomType=target/;*.o\r\n*.obj=0\r\n";
  const std::string savedIdle = savedMasks + "[Quillfen]\r\nIdleDays=30\r\n";
  struct Case {
    bool edited;        // app/src/main.rs touched now
    std::string saved;  // Setting.ini beside the program
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const std::string heldBack = "quillfen: 因專案仍在使用而略過 1 列\n";
  const std::vector<Case> cases = {
      {false, "", {"--masks", "target/", "--idle", "30"}, target, ""},
      {false, "", {"--masks", "target/", "--idle", "90"}, "", heldBack},
      {false, savedIdle, {}, target, ""},
      {true, "", {"--masks", "target/", "--idle", "30"}, "", heldBack},
      {true, "", {"--masks", "target/"}, target, ""},
      {true, savedIdle, {}, "", heldBack},
      {true, savedIdle, {"--idle=0"}, target, ""},
      {true, savedIdle, {"--masks", "target/"}, target, ""},  // masks given: the saved choices are not read
  };
  for (const Case& c : cases) {
    if (c.edited) tree_.File("idle/app/src/main.rs", 2);
    testing::WriteBytes(tree_.Path("bin/Setting.ini"), c.saved);
    std::vector<std::string> args = {"--list", "-0", "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(tree_.Path("idle"));
    const Exited exited = RunProgram(program, args, tree_.Path("home"));
    EXPECT_EQ(exited.out, c.out) << ::testing::PrintToString(args) << " with " << c.saved;
    EXPECT_EQ(exited.err, c.err) << ::testing::PrintToString(args);
    EXPECT_EQ(exited.status, c.out.empty() ? 1 : 0) << exited.err;
  }
}

// Cut short by a kill, in a child at a gate: a --trash pass before its
// second file, or the undo of a whole pass after its first file. The
// program's own --undo then puts every file back, exit 0, and names none.
TEST_F(ProgramTest, AfterAKilledTrashPassOrUndoTheProgramsUndoPutsEverythingBackAndNamesNoFile) {
  const std::string home = tree_.Path("home");
  const std::string state = home + "/.local/state/quillfen";
  for (const bool killUndo : {false, true}) {
    SCOPED_TRACE(killUndo ? "a killed undo" : "a killed pass");
    ASSERT_TRUE(testing::KillAtGate([&](const std::function<void()>& gate) {
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
      const int none = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      CommandLineContext context;
      context.in = -1;
      context.out = none;
      context.err = none;
      context.stateFolder = state;
      std::size_t files = 0;
      if (!killUndo) {
        context.wrapRemoval = [&](RemoveFunction remove) -> RemoveFunction {
          return [&, remove = std::move(remove)](const RemovalItem& item, bool recycle) {
            if (++files == 2) gate();
            return remove(item, recycle);
          };
        };
      }
      const std::vector<std::string> args = {"--trash", "--masks", "*.o", tree_.Path("work")};
      const ParsedCommandLine parsed = ParseCommandLine(args, "/");
      if (!parsed.options || RunCommandLine(*parsed.options, context) != 0) ::_exit(5);
      quillfen::RunUndo(std::nullopt, state, {}, {}, [&](RestoreFunction restore) -> RestoreFunction {
        return [&, restore = std::move(restore)](const TrashedRow& row) {
          RemovalResult result = restore(row);
          gate();
          return result;
        };
      });
    }));
    EXPECT_FALSE(Exists(At("a.o")));

    const Exited undone = RunArgs({"--undo"});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(undone.out, "1\t" + At("a.o") + "\n");
    EXPECT_EQ(undone.err, "已復原 1 個檔案（1 B）\n");
    EXPECT_TRUE(Exists(At("a.o")) && Exists(At("sub/b.o")));
    EXPECT_TRUE(std::filesystem::is_empty(home + "/data/Trash/info"));
    EXPECT_TRUE(std::filesystem::is_empty(state));
  }
}

}  // namespace
}  // namespace quillfen
