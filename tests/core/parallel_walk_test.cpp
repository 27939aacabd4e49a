#include "core/parallel_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../platform/private_mounts.h"
#include "reference_search.h"
#include "settings/unprivileged.h"
#include "temp_tree.h"
#include "walk_visitors.h"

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
    EXPECT_THAT(Scan(tree.root(), "*.bak", true, {.threads = threads}),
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

// What the visitors of one walk recorded, from any worker.
struct Record {
  std::mutex mutex;
  std::vector<std::string> paths;       // below the start folder
  std::function<void()> onFile;         // called under the lock, after a file is recorded
  std::vector<std::thread::id> seenBy;  // per visitor, the thread it was called on
  bool shared = false;                  // some visitor was called on two threads

  std::vector<std::string> Sorted() {
    std::lock_guard lock(mutex);
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

// Records what its worker hands over.
class Recorder final : public WalkVisitor {
 public:
  explicit Recorder(Record& record) : record_(record) {
    std::lock_guard lock(record_.mutex);
    index_ = record_.seenBy.size();
    record_.seenBy.emplace_back();
  }

  void File(const WalkFolder& folder, NativeHandle, const DirEntry& entry) override {
    std::string path;
    folder.AppendRelativePath(path);
    path.append(entry.name);
    std::lock_guard lock(record_.mutex);
    std::thread::id& seenBy = record_.seenBy[index_];
    if (seenBy == std::thread::id()) seenBy = std::this_thread::get_id();
    record_.shared = record_.shared || seenBy != std::this_thread::get_id();
    record_.paths.push_back(std::move(path));
    if (record_.onFile) record_.onFile();
  }
  bool Descend() override { return true; }

 private:
  Record& record_;
  std::size_t index_;
};

using Recorders = VisitorsOf<Recorder, Record>;

TEST_F(WalkTest, EachWorkerHandsItsFilesToAVisitorOfItsOwn) {
  for (unsigned threads : {1u, 4u}) {
    Record record;
    Recorders recorders(record);
    const std::atomic<bool> never{false};
    const WalkOutcome outcome = WalkTree(tree.root(), recorders, {.threads = threads}, never, {});
    // The calling thread's, and one per thread started.
    EXPECT_EQ(recorders.made().size(), outcome.threadsStarted + 1);
    EXPECT_LE(outcome.threadsStarted, threads);
    EXPECT_EQ(record.Sorted().size(), 12u);
    EXPECT_FALSE(record.shared);
    EXPECT_EQ(outcome.foldersRead, 6u);
    // No two visitors share a thread either: one visitor per worker.
    std::vector<std::thread::id> used;
    for (const std::thread::id id : record.seenBy) {
      if (id != std::thread::id()) used.push_back(id);
    }
    std::sort(used.begin(), used.end());
    EXPECT_EQ(std::adjacent_find(used.begin(), used.end()), used.end());
  }
}

// The calling thread reads the start folder; a thread is started only for a
// subfolder waiting, and another only while more than one waits: a tree
// where no two folders wait at once is read by one thread at a time.
TEST(WorkerGrowth, ThreadsStartOnlyForFoldersWaiting) {
  TempTree empty;
  TempTree flat;  // one folder of files
  for (int i = 0; i < 100; ++i) flat.File("f" + std::to_string(i) + ".o");
  TempTree chain;  // each folder holds a file and the next folder
  std::string path;
  for (int i = 0; i < 30; ++i) chain.File((path += "d/") + "x.o");
  struct Case {
    const TempTree* tree;
    std::size_t files;
    unsigned threads;
  };
  const Case cases[] = {{&empty, 0, 0}, {&flat, 100, 0}, {&chain, 30, 1}};
  const std::atomic<bool> never{false};
  for (const Case& c : cases) {
    for (const unsigned limit : {0u, 8u}) {
      SCOPED_TRACE(::testing::Message() << c.files << " files, limit " << limit);
      Record record;
      Recorders recorders(record);
      const WalkOutcome outcome = WalkTree(c.tree->root(), recorders, {.threads = limit}, never, {});
      EXPECT_EQ(outcome.threadsStarted, c.threads);
      EXPECT_EQ(recorders.made().size(), c.threads + 1);
      EXPECT_EQ(record.Sorted().size(), c.files);
      EXPECT_FALSE(record.shared);
    }
  }
}

// The calling thread reads the start folder, and still ticks while it does:
// between its entries, so a large start folder shows progress as it is read.
// A tick due at every check shows where those checks fall.
TEST(WorkerGrowth, TheCallingThreadTicksWhileItReadsALargeStartFolder) {
  TempTree tree;
  constexpr int kFiles = 4100;
  for (int i = 0; i < kFiles; ++i) tree.File("f" + std::to_string(i) + ".o");
  Record record;
  std::atomic<int> ticks{0};
  std::vector<int> ticksSeen;  // by each file, as it is recorded
  record.onFile = [&] { ticksSeen.push_back(ticks.load()); };
  Recorders recorders(record);
  const std::atomic<bool> never{false};
  const WalkOutcome outcome =
      WalkTree(tree.root(), recorders, {.threads = 4, .handleBudget = 0, .tickEvery = std::chrono::milliseconds(0)},
               never, [&](const WalkProgress& progress) {
                 EXPECT_EQ(progress.currentFolder, "");
                 ++ticks;
               });
  EXPECT_EQ(outcome.threadsStarted, 0u);
  ASSERT_EQ(ticksSeen.size(), static_cast<std::size_t>(kFiles));
  // One check every 1024 entries ("." and ".." among them): four before the last file.
  EXPECT_EQ(ticksSeen.front(), 0);
  EXPECT_EQ(ticksSeen.back(), 4);
}

// Holds each worker at its first file until `limit` workers are held, which
// only a pool grown to the limit reaches; after a minute it lets them go,
// and the count of workers then shows the fault.
struct Holding {
  unsigned limit = 0;
  std::mutex mutex;
  std::condition_variable all;
  unsigned held = 0;
  bool timedOut = false;
  std::atomic<unsigned> files{0};
};

class HoldingVisitor final : public WalkVisitor {
 public:
  explicit HoldingVisitor(Holding& holding) : holding_(holding) {}
  void File(const WalkFolder&, NativeHandle, const DirEntry&) override {
    holding_.files.fetch_add(1);
    if (std::exchange(held_, true)) return;
    std::unique_lock lock(holding_.mutex);
    if (++holding_.held == holding_.limit) holding_.all.notify_all();
    if (!holding_.all.wait_for(lock, std::chrono::minutes(1), [&] { return holding_.held >= holding_.limit; })) {
      holding_.timedOut = true;
    }
  }
  bool Descend() override { return true; }

 private:
  Holding& holding_;
  bool held_ = false;
};

TEST(WorkerGrowth, AWideTreeStartsWorkersUpToTheLimit) {
  TempTree tree;
  for (int i = 0; i < 32; ++i) tree.File("d" + std::to_string(i) + "/x.o");
  const std::atomic<bool> never{false};
  for (const unsigned threads : {2u, 5u}) {
    SCOPED_TRACE(::testing::Message() << "threads " << threads);
    Holding holding;
    holding.limit = threads;
    VisitorsOf<HoldingVisitor, Holding> visitors(holding);
    const WalkOutcome outcome = WalkTree(tree.root(), visitors, {.threads = threads}, never, {});
    EXPECT_FALSE(holding.timedOut);
    EXPECT_EQ(outcome.threadsStarted, threads);
    EXPECT_EQ(visitors.made().size(), threads + 1);  // the calling thread's too
    EXPECT_EQ(holding.files.load(), 32u);
    EXPECT_EQ(outcome.foldersRead, 33u);
  }
}

TEST_F(WalkTest, FolderVanishingDuringTheWalkIsSkipped) {
  Record record;
  Recorders recorders(record);
  bool removed = false;
  record.onFile = [&] {
    if (!removed) std::filesystem::remove_all(tree.Path("only-subfolders"));
    removed = true;
  };
  const std::atomic<bool> never{false};
  // One thread, so the start folder's files come before any subfolder is opened.
  const WalkOutcome outcome = WalkTree(tree.root(), recorders, {.threads = 1}, never, {});
  const auto paths = record.Sorted();
  EXPECT_TRUE(removed);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "only-subfolders/deeper/c.bak"), 0);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "one/two/b.BAK"), 1);
  EXPECT_EQ(outcome.unreadable, 1u);  // gone before it could be read
  EXPECT_EQ(outcome.firstUnreadable.path, "only-subfolders/");
  EXPECT_EQ(outcome.firstUnreadable.error, ENOENT);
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
  Record record;
  Recorders recorders(record);
  std::size_t most = 0;
  std::size_t calls = 0;
  record.onFile = [&] {
    if (++calls % 97 == 0) most = std::max(most, OpenHandles());
  };
  const std::size_t before = OpenHandles();
  const std::atomic<bool> never{false};
  const WalkOutcome outcome = WalkTree(tree.root(), recorders, {.threads = 3, .handleBudget = 16}, never, {});
  const auto paths = record.Sorted();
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

// The open-file limit that leaves `free` descriptors to be opened: open
// fails once every number below the limit is taken.
rlim_t LimitLeaving(int free) {
  std::set<int> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    open.insert(std::atoi(entry.path().filename().c_str()));
  }
  int number = 0;
  for (; free > 0; ++number) {
    if (open.count(number) == 0) --free;
  }
  return static_cast<rlim_t>(number);
}

// A chain of folders, each holding a file and two subfolders: the chain goes
// on through the one the folder lists first, and the other holds a file. A
// walk with one worker reads the subfolder listed first first, so each
// level's handle is wanted for its side folder until the walk comes back up.
void MakeChainListedFirst(const std::string& root, int levels) {
  std::string folder = root;
  for (int i = 0; i < levels; ++i) {
    for (const char* name : {"a", "b"}) ASSERT_EQ(::mkdir((folder + name).c_str(), 0755), 0);
    std::string first;
    DIR* dir = ::opendir(folder.c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
      if (first.empty() && (entry->d_name == std::string_view("a") || entry->d_name == std::string_view("b"))) {
        first = entry->d_name;
      }
    }
    ::closedir(dir);
    for (const std::string& file : {folder + "f.obj", folder + (first == "a" ? "b" : "a") + "/s.obj"}) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
    folder += first + "/";
  }
}

// A process out of handles: the walk wants a handle kept for every level of
// the tree, far beyond the process's limit though within the walk's budget.
// Opening a folder then closes the handles the walk keeps, oldest first, and
// tries again, so every folder is read. The limit leaves ten handles free,
// more than the walk ever needs open at once: the start folder's, the one
// pinned, the one reopened last and the one being opened.
TEST(DeepWalk, RunningOutOfHandlesClosesKeptOnesInsteadOfSkippingFolders) {
  TempTree tree;
  constexpr int kLevels = 200;
  MakeChainListedFirst(tree.root(), kLevels);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(100);
    limit.rlim_cur = LimitLeaving(10);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(100);
    Record record;
    Recorders recorders(record);
    const std::atomic<bool> never{false};
    const WalkOutcome outcome = WalkTree(tree.root(), recorders, {.threads = 1, .handleBudget = 1000}, never, {});
    if (outcome.unreadable != 0) ::_exit(1);
    ::_exit(record.Sorted().size() == 2u * kLevels ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot lower the open-file limit here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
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

// A locked folder contributes nothing and is counted, named and given its
// reason, below the start folder and as the start folder itself. Root reads
// every folder, so the searches run as an unprivileged user.
TEST(UnreadableFolders, ContributeNothingAndAreCountedWithTheReason) {
  TempTree tree;
  tree.File("open/a.bak");
  tree.File("locked/b.bak");
  tree.File("locked/inner/c.bak");
  ASSERT_EQ(::chmod(tree.Path("locked").c_str(), 0), 0);
  const int failed = RunUnprivileged([&] {
    Options options;
    options.custom = true;
    options.customText = "*.bak";
    const SearchOutcome below = RunWith(tree.root(), options);
    const Rows rows = RowsOf(below);
    if (rows.size() != 1 || rows[0].first != tree.Path("open/a.bak")) return 1;
    if (below.summary.unreadable != 1 || below.summary.firstUnreadable != tree.Path("locked/")) return 2;
    if (below.summary.firstUnreadableError != EACCES) return 3;
    const SearchOutcome start = RunWith(tree.Path("locked/"), options);
    if (start.startOpened || !start.rows.rows.empty() || start.summary.unreadable != 1) return 4;
    if (start.summary.firstUnreadable != tree.Path("locked/") || start.summary.firstUnreadableError != EACCES) return 5;
    return 0;
  });
  if (failed == 90) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(failed, 0);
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

// Mounts below the searched folder, in a mount namespace of the test's own:
// a tmpfs at a/tmp, and at a/bound a bind mount of src, a folder of the
// searched file system itself.
class OtherMounts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const int error = EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
    tree.File("top.obj", 1);
    tree.File("src/z.obj", 2);
    tree.Folder("a/tmp");
    tree.Folder("a/bound");
    tree.Folder("late");
    Mount("tmpfs", "a/tmp", "tmpfs", 0);
    Mount(tree.Path("src"), "a/bound", nullptr, MS_BIND);
    tree.File("a/tmp/y.obj", 3);
    tree.File("a/tmp/tmp/w.obj", 4);
  }
  void TearDown() override {
    for (auto at = mounted.rbegin(); at != mounted.rend(); ++at) ::umount2(at->c_str(), MNT_DETACH);
  }
  void Mount(const std::string& what, const std::string& at, const char* type, unsigned long flags) {
    if (::mount(what.c_str(), tree.Path(at).c_str(), type, flags, type != nullptr ? "size=1m" : nullptr) != 0) {
      GTEST_SKIP() << "cannot mount at " << at << ": " << std::strerror(errno);
    }
    mounted.push_back(tree.Path(at));
  }
  TempTree tree;
  std::vector<std::string> mounted;
};

TEST_F(OtherMounts, KeepingToOneFileSystemNeitherEntersNorListsThem) {
  struct Case {
    std::string start;  // below the tree
    std::string masks;
    bool oneFileSystem;
    std::vector<Row> rows;  // paths below the tree
  };
  const std::vector<Case> cases = {
      {"",
       "*.obj",
       false,
       {{"top.obj", 1}, {"src/z.obj", 2}, {"a/bound/z.obj", 2}, {"a/tmp/y.obj", 3}, {"a/tmp/tmp/w.obj", 4}}},
      {"", "*.obj", true, {{"top.obj", 1}, {"src/z.obj", 2}}},
      // A mount is no folder row either.
      {"", "tmp/;bound/;src/", false, {{"a/tmp/", 7}, {"a/bound/", 2}, {"src/", 2}}},
      {"", "tmp/;bound/;src/", true, {{"src/", 2}}},
      // A search started on a mount keeps to that one, its own mounts aside.
      {"a/tmp/", "*.obj", true, {{"a/tmp/y.obj", 3}, {"a/tmp/tmp/w.obj", 4}}},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      std::vector<Row> expected;
      for (const Row& row : c.rows) expected.emplace_back(tree.Path(row.first), row.second);
      EXPECT_THAT(Scan(tree.Path(c.start), c.masks, true, {.threads = threads, .oneFileSystem = c.oneFileSystem}),
                  ::testing::UnorderedElementsAreArray(expected))
          << c.masks << (c.oneFileSystem ? " on one file system" : "") << ", threads " << threads;
    }
  }
}

// A mount made once the walk has begun (as the first file is handed over,
// before any subfolder is read) is missing from the mount table the walk
// read; it is still not entered.
TEST_F(OtherMounts, OneMadeDuringTheWalkIsNotEnteredEither) {
  for (const bool oneFileSystem : {false, true}) {
    Record record;
    bool mountedLate = false;
    record.onFile = [&] {
      if (mountedLate || record.paths.back() != "top.obj") return;
      mountedLate = true;
      Mount("tmpfs", "late", "tmpfs", 0);
      tree.File("late/v.obj", 5);
    };
    Recorders recorders(record);
    const std::atomic<bool> never{false};
    WalkTree(tree.root(), recorders, {.threads = 2, .oneFileSystem = oneFileSystem}, never, {});
    ASSERT_TRUE(mountedLate);
    ::umount2(tree.Path("late").c_str(), MNT_DETACH);
    mounted.pop_back();
    const std::vector<std::string> paths = record.Sorted();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "late/v.obj"), oneFileSystem ? 0 : 1) << oneFileSystem;
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "a/tmp/y.obj"), oneFileSystem ? 0 : 1) << oneFileSystem;
  }
}

// Counts the files handed to any worker and throws what `raise` throws at
// the chosen moment: on the first file, or as the first folder is left.
struct Failure {
  std::function<void()> raise;
  bool onDescend = false;
  std::atomic<int> files{0};
};

class FailingVisitor final : public WalkVisitor {
 public:
  explicit FailingVisitor(Failure& failure) : failure_(failure) {}
  void File(const WalkFolder&, NativeHandle, const DirEntry&) override {
    if (failure_.files.fetch_add(1) == 0 && !failure_.onDescend) failure_.raise();
  }
  bool Descend() override {
    if (failure_.onDescend) failure_.raise();
    return true;
  }

 private:
  Failure& failure_;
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
        Failure failure;
        failure.raise = c.raise;
        failure.onDescend = onDescend;
        VisitorsOf<FailingVisitor, Failure> visitors(failure);
        const std::size_t handles = OpenHandles();
        const WalkOutcome outcome = WalkTree(tree.root(), visitors, {.threads = threads}, never, {});
        ASSERT_TRUE(outcome.failure.has_value());
        EXPECT_EQ(*outcome.failure, c.failure);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(OpenHandles(), handles);  // every handle of the walk closed
        // Alone, the worker ends at once: no file after the one that failed,
        // no folder after the start folder.
        if (threads == 1) {
          EXPECT_EQ(failure.files.load(), onDescend ? 6 : 1);  // all the start folder's files
          EXPECT_EQ(outcome.foldersRead, 1u);
        }
      }
    }
  }
}

TEST_F(WalkTest, WhatTheTickThrowsEndsTheWalkAsItsFailure) {
  // A worker that reaches a file below the start folder (which the calling
  // thread reads, between its ticks) waits there until the tick has thrown,
  // so the walk is still running when the tick comes.
  Gate thrown;
  Record record;
  record.onFile = [&] {
    if (record.paths.back().find('/') != std::string::npos) thrown.Wait();
  };
  Recorders recorders(record);
  const std::atomic<bool> never{false};
  // One thread at most: a second one's visitor would be made (taking the
  // record's lock) while the first waits at its file, holding that lock.
  const WalkOutcome outcome =
      WalkTree(tree.root(), recorders, {.threads = 1, .handleBudget = 0, .tickEvery = std::chrono::milliseconds(1)},
               never, [&](const WalkProgress&) {
                 thrown.Open();
                 throw std::runtime_error("the window is gone");
               });
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(*outcome.failure, "the window is gone");
  // The walk returned, so the workers were joined, a waiting one included.
}

// A stop seen while a folder is read: its subfolders are not queued, and no
// folder is read after it. The visitor sets the stop at the first file of
// the chosen folder, so the stop lands there whatever the speed.
TEST_F(WalkTest, AStopEndsTheWalkWhereItIsSet) {
  struct Case {
    const char* stopIn;  // the folder whose first file sets the stop; null: before the walk
    std::vector<std::string> neverListed;
  };
  const Case cases[] = {
      {nullptr, {"top.bak", "one/a.bak"}},
      {"", {"one/a.bak", "one/two/b.BAK", "dir.bak/inside.bak", "only-subfolders/deeper/c.bak"}},
      {"one/", {"one/two/b.BAK"}},
  };
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(::testing::Message() << (c.stopIn ? c.stopIn : "(before)") << " threads " << threads);
      std::atomic<bool> stop{c.stopIn == nullptr};
      Record record;
      record.onFile = [&] {
        std::string folder = record.paths.back();
        folder.erase(folder.rfind('/') + 1);
        if (c.stopIn != nullptr && folder == c.stopIn) stop = true;
      };
      Recorders recorders(record);
      const std::size_t handles = OpenHandles();
      const WalkOutcome outcome = WalkTree(tree.root(), recorders, {.threads = threads}, stop, {});
      EXPECT_TRUE(outcome.stopped);
      EXPECT_FALSE(outcome.failure.has_value());
      EXPECT_EQ(OpenHandles(), handles);
      const auto paths = record.Sorted();
      for (const std::string& path : c.neverListed) {
        EXPECT_FALSE(std::binary_search(paths.begin(), paths.end(), path)) << path;
      }
      if (c.stopIn == nullptr) {
        EXPECT_TRUE(paths.empty());
        EXPECT_EQ(outcome.foldersRead, 0u);
      } else {
        EXPECT_FALSE(paths.empty());
        EXPECT_LT(outcome.foldersRead, 6u);
      }
    }
  }
}

}  // namespace
}  // namespace quillfen
