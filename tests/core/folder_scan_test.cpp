/*
 * Runs ScanFolder over real temporary trees and checks which files it reports, with what sizes and
 * in what order. Scan gathers the callback's reports into rows, and Paths strips them to names
 * where only the order matters. Most tests share the tree built by FolderScanTest. Those on very
 * long paths and unreadable folders build their own.
 */
#include "core/folder_scan.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::TempTree;
using ::testing::UnorderedElementsAre;

struct Row {
  std::string path;
  std::uint64_t bytes;
  bool operator==(const Row&) const = default;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in Row's namespace.
// Failures then show path and size rather than raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.path << " (" << row.bytes << ")"; }

std::vector<Row> Scan(const std::string& folder, std::string_view mask, bool recurse, const Pump& pump = [] {}) {
  std::vector<Row> rows;
  ScanFolder(folder, mask, recurse, [&](std::string_view path, std::uint64_t bytes) {
    // The path is copied, so the rows do not depend on the view once the callback has returned.
    rows.push_back({std::string(path), bytes});
  }, pump);
  return rows;
}

std::vector<std::string> Paths(const std::vector<Row>& rows) {
  std::vector<std::string> paths;
  for (const Row& row : rows) paths.push_back(row.path);
  return paths;
}

class FolderScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.File("top.bak", 10);
    tree.File("top.txt", 20);
    tree.File(".hidden.bak", 30);
    tree.File("one/a.bak", 1500);
    // The upper-case ending has to match *.bak too, since masks ignore ASCII case.
    tree.File("one/two/b.BAK", 2 * 1024 * 1024);
    tree.File("dir.bak/inside.bak", 5);  // a folder named like a match
    tree.File("only-subfolders/deeper/c.bak", 7);
    tree.File("target.txt", 12345);
    tree.Link("target.txt", "link.bak");  // a link to a file is listed as itself
    tree.Link("..", "one/loop.bak");       // a link to a folder: listed, never entered
    // Both this link and loop.bak lead back to the root, so a walk that followed either would
    // report files again under longer paths.
    tree.Link(tree.root(), "one/up");
    tree.File("\xff\xfe.bak", 3);          // not valid UTF-8
  }
  TempTree tree;
};

TEST_F(FolderScanTest, FindsEveryMatchingFileOnceAndNoFolder) {
  const auto rows = Scan(tree.root(), "*.bak", true);
  // A link's size is the length of its target text, 2 for "..". A size of 12345 for link.bak would
  // mean the link had been followed.
  const auto linkBytes = std::filesystem::read_symlink(tree.Path("link.bak")).string().size();
  const auto loopBytes = std::string("..").size();
  EXPECT_THAT(rows, UnorderedElementsAre(
      Row{tree.Path("top.bak"), 10}, Row{tree.Path(".hidden.bak"), 30}, Row{tree.Path("one/a.bak"), 1500},
      Row{tree.Path("one/two/b.BAK"), 2 * 1024 * 1024}, Row{tree.Path("dir.bak/inside.bak"), 5},
      Row{tree.Path("only-subfolders/deeper/c.bak"), 7}, Row{tree.Path("link.bak"), linkBytes},
      Row{tree.Path("one/loop.bak"), loopBytes}, Row{tree.Path("\xff\xfe.bak"), 3}));
}

TEST_F(FolderScanTest, WalksDepthFirstWithEachFoldersFilesFirst) {
  const auto paths = Paths(Scan(tree.root(), "*.bak", true));
  // Gives the position in the list; a path that was not listed gets paths.size(), behind all that
  // were.
  auto at = [&](const std::string& relative) {
    return std::find(paths.begin(), paths.end(), tree.Path(relative)) - paths.begin();
  };
  for (const char* own : {"top.bak", ".hidden.bak", "link.bak", "\xff\xfe.bak"}) {
    EXPECT_LT(at(own), at("one/a.bak")) << own;
    EXPECT_LT(at(own), at("dir.bak/inside.bak")) << own;
  }
  EXPECT_LT(at("one/a.bak"), at("one/two/b.BAK"));
  // Each subfolder is finished before the next begins.
  if (at("one/a.bak") < at("dir.bak/inside.bak")) {
    // The order of sibling subfolders is left open, so either may come first, but the first must
    // be finished, one/two included, before the other starts.
    EXPECT_LT(at("one/two/b.BAK"), at("dir.bak/inside.bak"));
  } else {
    EXPECT_LT(at("dir.bak/inside.bak"), at("one/a.bak"));
  }
}

TEST_F(FolderScanTest, WithoutRecursionOnlyTheStartFolder) {
  int pumps = 0;
  const auto rows = Scan(tree.root(), "*.bak", false, [&] { ++pumps; });
  // top.bak, .hidden.bak, link.bak and the name that is not UTF-8.
  EXPECT_EQ(rows.size(), 4u);
  // The search for '/' starts after the root's own path, so a hit would mean a file from a
  // subfolder.
  for (const Row& row : rows) EXPECT_EQ(row.path.find('/', tree.root().size()), std::string::npos);
  EXPECT_EQ(pumps, 4);  // once per listed file, nothing for subfolders
}

TEST_F(FolderScanTest, EmptyMaskListsEveryFile) {
  const auto rows = Scan(tree.root(), "", true);
  EXPECT_EQ(rows.size(), Scan(tree.root(), "*", true).size());
  EXPECT_EQ(rows.size(), 12u);  // links included
}

TEST_F(FolderScanTest, MissingFolderAndFolderMasksGiveNothing) {
  EXPECT_TRUE(Scan(tree.Path("nowhere/"), "*.*", true).empty());
  EXPECT_TRUE(Scan(tree.root(), "../*.bak", true).empty());
  // one/a.bak exists, yet a mask with a '/' is matched against bare names and so finds nothing.
  EXPECT_TRUE(Scan(tree.root(), "one/*.bak", true).empty());
}

TEST_F(FolderScanTest, FolderVanishingDuringTheWalkIsSkipped) {
  std::vector<std::string> paths;
  bool removed = false;
  // The root's own files are reported before any subfolder is entered, so the first report removes
  // a folder that the walk has still to reach.
  ScanFolder(tree.root(), "*.bak", true, [&](std::string_view path, std::uint64_t) {
    paths.emplace_back(path);
    if (!removed) {
      std::filesystem::remove_all(tree.Path("only-subfolders"));
      removed = true;
    }
  }, [] {});
  EXPECT_TRUE(removed);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), tree.Path("only-subfolders/deeper/c.bak")), 0);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), tree.Path("one/two/b.BAK")), 1);
}

TEST(FolderScan, PathsBeyondPathMaxAreFoundAndNamedInFull) {
  TempTree tree;
  const std::string segment(200, 'd');
  std::string relative;
  int dir = ::open(tree.root().c_str(), O_DIRECTORY | O_CLOEXEC);
  // Each level adds 201 bytes, 5025 in all. Working from the parent's descriptor keeps every call
  // to one 200-byte name, where the full path would be refused as too long.
  for (int i = 0; i < 25; ++i) {  // about 5000 bytes, deeper than PATH_MAX
    ASSERT_EQ(::mkdirat(dir, segment.c_str(), 0755), 0);
    const int child = ::openat(dir, segment.c_str(), O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    dir = child;
    relative += segment + "/";
  }
  const int fd = ::openat(dir, "deep.obj", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ::close(dir);

  const auto rows = Scan(tree.root(), "*.obj", true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].path, tree.root() + relative + "deep.obj");
  EXPECT_GT(rows[0].path.size(), 4096u);

  // Clean up relative to each level: remove_all cannot take such paths.
  EXPECT_EQ(std::system(("rm -rf " + tree.Path(segment)).c_str()), 0);
}

TEST(FolderScan, UnreadableFolderContributesNothing) {
  TempTree tree;
  tree.File("open/a.bak");
  tree.File("locked/b.bak");
  tree.File("locked/inner/c.bak");
  ::chmod(tree.Path("locked").c_str(), 0);
  // Root reads every folder, so scan as an unprivileged user in a child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit status, since a failed expectation here would not reach the
  // parent. _exit also skips the destructors, so the child does not remove the tree the parent
  // still uses.
  if (child == 0) {
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group. Status 100 tells the parent to skip the test rather than fail it.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(100);
    const auto rows = Scan(tree.root(), "*.bak", true);
    const bool onlyOpen = rows.size() == 1 && rows[0].path == tree.Path("open/a.bak");
    ::_exit(onlyOpen ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace quillfen
