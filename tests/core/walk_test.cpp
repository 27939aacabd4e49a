#include "core/parallel_walk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reference_search.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;
using ::testing::UnorderedElementsAre;
using Row = std::pair<std::string, std::uint64_t>;

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.File("top.bak", 10);
    tree.File("top.txt", 20);
    tree.File(".hidden.bak", 30);
    tree.File("one/a.bak", 1500);
    tree.File("one/two/b.BAK", 2 * 1024 * 1024);
    tree.File("dir.bak/inside.bak", 5);  // a folder named like a match
    tree.File("only-subfolders/deeper/c.bak", 7);
    tree.File("target.txt", 12345);
    tree.Link("target.txt", "link.bak");  // a link to a file is listed as itself
    tree.Link("..", "one/loop.bak");      // a link to a folder: listed, never entered
    tree.Link(tree.root(), "one/up");
    tree.File("\xff\xfe.bak", 3);  // not valid UTF-8
  }
  TempTree tree;
};

TEST_F(WalkTest, FindsEveryMatchingFileOnceAndNoFolder) {
  const auto linkBytes = std::filesystem::read_symlink(tree.Path("link.bak")).string().size();
  for (unsigned threads : {1u, 4u}) {
    EXPECT_THAT(Scan(tree.root(), "*.bak", true, {threads}),
                UnorderedElementsAre(
                    Row{tree.Path("top.bak"), 10}, Row{tree.Path(".hidden.bak"), 30}, Row{tree.Path("one/a.bak"), 1500},
                    Row{tree.Path("one/two/b.BAK"), 2 * 1024 * 1024}, Row{tree.Path("dir.bak/inside.bak"), 5},
                    Row{tree.Path("only-subfolders/deeper/c.bak"), 7}, Row{tree.Path("link.bak"), linkBytes},
                    Row{tree.Path("one/loop.bak"), 2}, Row{tree.Path("\xff\xfe.bak"), 3}));
  }
}

TEST_F(WalkTest, WithoutSubfoldersOnlyTheStartFolder) {
  const auto rows = Scan(tree.root(), "*.bak", false);
  EXPECT_EQ(rows.size(), 4u);
  for (const Row& row : rows) EXPECT_EQ(row.first.find('/', tree.root().size()), std::string::npos);
}

TEST_F(WalkTest, EmptyMaskListsEveryFile) {
  const auto rows = Scan(tree.root(), "", true);
  EXPECT_EQ(rows.size(), Scan(tree.root(), "*", true).size());
  EXPECT_EQ(rows.size(), 12u);  // links included
}

TEST_F(WalkTest, MissingFolderAndFolderMasksGiveNothing) {
  EXPECT_TRUE(Scan(tree.Path("nowhere/"), "*.*", true).empty());
  EXPECT_TRUE(Scan(tree.root(), "../*.bak", true).empty());
  EXPECT_TRUE(Scan(tree.root(), "one/*.bak", true).empty());
}

// Records what a walk hands over, from any thread.
class Recorder final : public WalkVisitor {
 public:
  std::function<void()> onFile;
  bool descend = true;

  void File(unsigned, const WalkFolder& folder, int, const DirEntry& entry) override {
    std::string path;
    folder.AppendRelativePath(path);
    path.append(entry.name);
    std::lock_guard lock(mutex_);
    paths_.push_back(path);
    if (onFile) onFile();
  }
  bool Descend() override { return descend; }
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    std::sort(paths_.begin(), paths_.end());
    return paths_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

TEST_F(WalkTest, FolderVanishingDuringTheWalkIsSkipped) {
  Recorder recorder;
  bool removed = false;
  recorder.onFile = [&] {
    if (!removed) std::filesystem::remove_all(tree.Path("only-subfolders"));
    removed = true;
  };
  const std::atomic<bool> never{false};
  // One thread, so the start folder's files come before any subfolder is opened.
  const WalkOutcome outcome = WalkTree(tree.root(), recorder, {1}, never, {});
  const auto paths = recorder.paths();
  EXPECT_TRUE(removed);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "only-subfolders/deeper/c.bak"), 0);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "one/two/b.BAK"), 1);
  EXPECT_EQ(outcome.unreadable, 1u);  // gone before it could be read
}

// A chain of folders made relative to handles: its paths exceed PATH_MAX.
// Every level holds a file and a side folder with a file, so every level's
// handle is wanted until its side folder is read.
void MakeDeepTree(const std::string& root, int levels, const std::string& segment) {
  int dir = ::open(root.c_str(), O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(::mkdirat(dir, segment.c_str(), 0755), 0);
    ASSERT_EQ(::mkdirat(dir, "side", 0755), 0);
    for (const char* file : {"f.obj", "side/s.obj"}) {
      const int fd = ::openat(dir, file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
    const int child = ::openat(dir, segment.c_str(), O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    ASSERT_GE(child, 0);
    dir = child;
  }
  ::close(dir);
}

std::size_t OpenHandles() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(DeepWalk, ATreeDeeperThanTheHandleBudgetListsEveryFile) {
  TempTree tree;
  constexpr int kLevels = 3000;
  MakeDeepTree(tree.root(), kLevels, "d");
  Recorder recorder;
  std::size_t most = 0;
  std::size_t calls = 0;
  recorder.onFile = [&] {
    if (++calls % 97 == 0) most = std::max(most, OpenHandles());
  };
  const std::size_t before = OpenHandles();
  const std::atomic<bool> never{false};
  const WalkOutcome outcome = WalkTree(tree.root(), recorder, {3, 16}, never, {});
  const auto paths = recorder.paths();
  ASSERT_EQ(paths.size(), 2u * kLevels);
  EXPECT_EQ(outcome.unreadable, 0u);
  std::string deepest;
  for (int i = 0; i < kLevels - 1; ++i) deepest += "d/";
  EXPECT_TRUE(std::binary_search(paths.begin(), paths.end(), deepest + "side/s.obj"));
  EXPECT_GT(deepest.size(), 4096u);
  // The budget, each worker's own few handles, and the listing of /proc/self/fd itself.
  EXPECT_LE(most, before + 16 + 3 * 2 + 2);
  EXPECT_EQ(std::system(("rm -rf " + tree.Path("d") + " " + tree.Path("side")).c_str()), 0);
}

TEST(DeepWalk, PathsBeyondPathMaxAreNamedInFull) {
  TempTree tree;
  const std::string segment(200, 'd');
  MakeDeepTree(tree.root(), 25, segment);  // about 5000 bytes, deeper than PATH_MAX
  std::string relative;
  for (int i = 0; i < 24; ++i) relative += segment + "/";
  const auto rows = Scan(tree.root(), "f.obj", true);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), Row{tree.root() + relative + "f.obj", 0}), 1);
  EXPECT_EQ(std::system(("rm -rf " + tree.Path(segment) + " " + tree.Path("side")).c_str()), 0);
}

TEST(UnreadableFolders, ContributeNothingAndAreCounted) {
  TempTree tree;
  tree.File("open/a.bak");
  tree.File("locked/b.bak");
  tree.File("locked/inner/c.bak");
  ::chmod(tree.Path("locked").c_str(), 0);
  // Root reads every folder, so search as an unprivileged user in a child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(100);
    Options options;
    options.custom = true;
    options.customText = "*.bak";
    const SearchOutcome outcome = RunWith(tree.root(), options);
    const Rows rows = RowsOf(outcome);
    const bool onlyOpen = rows.size() == 1 && rows[0].first == tree.Path("open/a.bak");
    const bool counted = outcome.unreadable == 1 && outcome.firstUnreadable == tree.Path("locked/");
    ::_exit(onlyOpen && counted ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(BindMountLoop, IsEnteredOnce) {
  TempTree tree;
  tree.File("a/x.obj");
  tree.Folder("a/b/loop");
  if (::mount(tree.Path("a").c_str(), tree.Path("a/b/loop").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  }
  const auto rows = Scan(tree.root(), "*.obj", true);
  ::umount2(tree.Path("a/b/loop").c_str(), MNT_DETACH);
  EXPECT_THAT(rows, UnorderedElementsAre(Row{tree.Path("a/x.obj"), 0}));
}

// Counts the files it is handed and throws what `raise` throws at the
// chosen moment: on the first file, or as the first folder is left.
class FailingVisitor final : public WalkVisitor {
 public:
  std::function<void()> raise;
  bool onDescend = false;
  std::atomic<int> files{0};

  void File(unsigned, const WalkFolder&, int, const DirEntry&) override {
    if (files.fetch_add(1) == 0 && !onDescend) raise();
  }
  bool Descend() override {
    if (onDescend) raise();
    return true;
  }
};

TEST_F(WalkTest, WhatAWorkerThrowsEndsTheWalkAsItsFailure) {
  struct Case {
    std::function<void()> raise;
    const char* failure;
  };
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "記憶體不足"},
      {[] { throw std::length_error("vector::reserve"); }, "vector::reserve"},
      {[] { throw 7; }, "未知的錯誤"},
  };
  const std::atomic<bool> never{false};
  for (const Case& c : cases) {
    for (const bool onDescend : {false, true}) {
      for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(::testing::Message() << c.failure << " descend " << onDescend << " threads " << threads);
        FailingVisitor visitor;
        visitor.raise = c.raise;
        visitor.onDescend = onDescend;
        const std::size_t handles = OpenHandles();
        const WalkOutcome outcome = WalkTree(tree.root(), visitor, {threads}, never, {});
        ASSERT_TRUE(outcome.failure.has_value());
        EXPECT_EQ(*outcome.failure, c.failure);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(OpenHandles(), handles);  // every handle of the walk closed
        // Alone, the worker ends at once: no file after the one that failed,
        // no folder after the start folder.
        if (threads == 1) {
          EXPECT_EQ(visitor.files.load(), onDescend ? 6 : 1);  // all the start folder's files
          EXPECT_EQ(outcome.foldersRead, 1u);
        }
      }
    }
  }
}

TEST_F(WalkTest, WhatTheTickThrowsEndsTheWalkAsItsFailure) {
  // A worker that reaches a file waits there until the tick has thrown, so
  // the walk is still running when the tick comes.
  std::mutex mutex;
  std::condition_variable ticked;
  bool thrown = false;
  Recorder recorder;
  recorder.onFile = [&] {
    std::unique_lock lock(mutex);
    ticked.wait(lock, [&] { return thrown; });
  };
  const std::atomic<bool> never{false};
  const WalkOutcome outcome =
      WalkTree(tree.root(), recorder, {2, 0, std::chrono::milliseconds(1)}, never, [&](const WalkProgress&) {
        {
          std::lock_guard lock(mutex);
          thrown = true;
        }
        ticked.notify_all();
        throw std::runtime_error("the window is gone");
      });
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(*outcome.failure, "the window is gone");
  // The walk returned, so the workers were joined, a waiting one included.
}

}  // namespace
}  // namespace quillfen
