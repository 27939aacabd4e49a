#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reference_search.h"
#include "scoped_variable.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;
using ::testing::UnorderedElementsAre;
using Row = std::pair<std::string, std::uint64_t>;

// The home trash lies inside the searched tree, reached through a link in
// XDG_DATA_HOME, so that only its identity can tell it.
class HomeTrashWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.File("data/Trash/files/x.bak");
    tree.File("data/Trash/info/x.bak.trashinfo");
    tree.File("data/Trash/files/deeper/y.bak");
    tree.File("data/beside.bak", 3);
    tree.File("other/Trash/z.bak", 4);        // a folder named Trash elsewhere is ordinary
    tree.File("other/.Trash-1000/w.bak", 5);  // so is a top trash's name away from a mount's top
    tree.Link(tree.Path("data"), "data-link");
  }
  TempTree tree;
  ScopedVariable xdg{"XDG_DATA_HOME", tree.Path("data-link")};
};

TEST_F(HomeTrashWalk, IsNotEnteredAndEverythingBesideItIsListed) {
  for (unsigned threads : {1u, 4u}) {
    EXPECT_THAT(Scan(tree.root(), "*.bak", true, {.threads = threads}),
                UnorderedElementsAre(Row{tree.Path("data/beside.bak"), 3}, Row{tree.Path("other/Trash/z.bak"), 4},
                                     Row{tree.Path("other/.Trash-1000/w.bak"), 5}));
  }
}

TEST_F(HomeTrashWalk, AStartFolderInsideItListsNothingAndSaysSo) {
  struct Case {
    std::string start;
    bool inTrash;
  };
  const Case cases[] = {
      {tree.Path("data/Trash/"), true},
      {tree.Path("data/Trash/files/deeper/"), true},
      {tree.Path("data-link/Trash/files/"), true},
      {tree.Path("data/"), false},
      {tree.Path("other/.Trash-1000/"), false},
  };
  for (const Case& c : cases) {
    Options options;
    options.custom = true;
    options.customText = "*";
    const SearchOutcome outcome = RunWith(c.start, options);
    EXPECT_EQ(outcome.summary.startInTrash, c.inTrash) << c.start;
    EXPECT_EQ(outcome.rows.rows.empty(), c.inTrash) << c.start;
    EXPECT_EQ(outcome.summary.foldersRead == 0, c.inTrash) << c.start;
    EXPECT_TRUE(outcome.startOpened) << c.start;
    EXPECT_EQ(outcome.summary.unreadable, 0u) << c.start;
  }
}

// Bind mounts made by a test, undone (last first) as it ends, before its
// tree is removed through them.
class BindMounts {
 public:
  BindMounts() = default;
  BindMounts(const BindMounts&) = delete;
  BindMounts& operator=(const BindMounts&) = delete;
  ~BindMounts() {
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
  }
  // Mounts the folder `from` at the folder `at`; false (with errno) if not allowed.
  bool Bind(const std::string& from, const std::string& at) {
    if (::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    points_.push_back(at);
    return true;
  }

 private:
  std::vector<std::string> points_;
};

// A tmpfs inside the searched tree, in a mount namespace of the test's own.
class MountedTrashWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    static const int unshared =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
    if (unshared != 0) GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(unshared);
    tree.Folder("mnt");
    if (::mount("tmpfs", tree.Path("mnt").c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    mounted_ = true;
    tree.File("mnt/.Trash/0/files/x.bak");
    tree.File("mnt/.Trash-1000/files/y.bak");
    tree.File("mnt/plain.bak", 1);
    tree.File("mnt/sub/.Trash-1000/files/z.bak", 2);  // not at the mount's top
    tree.File("mnt/.Trash-/a.bak", 3);                // no digits
    tree.File("mnt/.Trash-1000x/b.bak", 4);
    tree.File("mnt/.Trash-1000.bak", 5);  // a file, not a folder
    tree.File("outside.bak", 6);
    tree.File(".Trash-0/c.bak", 7);  // the searched folder is no mount's top
  }
  void TearDown() override {
    if (mounted_) ::umount2(tree.Path("mnt").c_str(), MNT_DETACH);
  }

  TempTree tree;
  ScopedVariable xdg{"XDG_DATA_HOME", tree.Path("no-data")};
  bool mounted_ = false;
};

TEST_F(MountedTrashWalk, TopTrashesAreNotEnteredFromAboveOrFromTheMountsTop) {
  const std::vector<Row> onTheMount = {
      {tree.Path("mnt/plain.bak"), 1},       {tree.Path("mnt/sub/.Trash-1000/files/z.bak"), 2},
      {tree.Path("mnt/.Trash-/a.bak"), 3},   {tree.Path("mnt/.Trash-1000x/b.bak"), 4},
      {tree.Path("mnt/.Trash-1000.bak"), 5},
  };
  std::vector<Row> all = onTheMount;
  all.push_back({tree.Path("outside.bak"), 6});
  all.push_back({tree.Path(".Trash-0/c.bak"), 7});
  for (unsigned threads : {1u, 4u}) {
    EXPECT_EQ(Sorted(Scan(tree.root(), "*.bak", true, {.threads = threads})), Sorted(all));
    EXPECT_EQ(Sorted(Scan(tree.Path("mnt/"), "*.bak", true, {.threads = threads})), Sorted(onTheMount));
  }
}

TEST_F(MountedTrashWalk, AStartFolderInsideATopTrashListsNothingAndSaysSo) {
  tree.Link(tree.Path("mnt/.Trash-1000"), "trash-link");
  struct Case {
    std::string start;
    bool inTrash;
  };
  const Case cases[] = {
      {tree.Path("mnt/.Trash/"), true},
      {tree.Path("mnt/.Trash/0/files/"), true},
      {tree.Path("mnt/.Trash-1000/"), true},
      {tree.Path("trash-link/files/"), true},
      {tree.Path("mnt/sub/.Trash-1000/"), false},
      {tree.Path("mnt/.Trash-1000x/"), false},
      {tree.Path(".Trash-0/"), false},
  };
  for (const Case& c : cases) {
    const SearchOutcome outcome = RunWith(c.start, Options{.custom = true, .customText = "*", .subdir = true});
    EXPECT_EQ(outcome.summary.startInTrash, c.inTrash) << c.start;
    EXPECT_EQ(outcome.rows.rows.empty(), c.inTrash) << c.start;
    EXPECT_EQ(outcome.summary.foldersRead == 0, c.inTrash) << c.start;
    EXPECT_EQ(outcome.summary.unreadable, 0u) << c.start;
  }
}

// A home trash that is itself a mount's root: its entry in its parent's
// listing shows the inode of the folder under the mount, not its own.
TEST_F(MountedTrashWalk, AHomeTrashThatIsAMountsRootIsNotEntered) {
  tree.Folder("data/Trash");
  if (::mount("tmpfs", tree.Path("data/Trash").c_str(), "tmpfs", 0, "size=4m,mode=0700") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  }
  tree.File("data/Trash/files/q.bak");
  tree.File("data/kept.bak", 8);
  ScopedVariable data("XDG_DATA_HOME", tree.Path("data"));
  const Rows rows = Scan(tree.Path("data/"), "*.bak", true);
  const SearchOutcome inside =
      RunWith(tree.Path("data/Trash/files/"), Options{.custom = true, .customText = "*", .subdir = true});
  ::umount2(tree.Path("data/Trash").c_str(), MNT_DETACH);
  EXPECT_THAT(rows, UnorderedElementsAre(Row{tree.Path("data/kept.bak"), 8}));
  EXPECT_TRUE(inside.summary.startInTrash);
  EXPECT_TRUE(inside.rows.rows.empty());
}

// Trashes bound elsewhere under other names, deep inside the searched folder:
// only their identity tells them, and neither they nor their files/ or info/
// are entered, whether met during the walk or searched from.
TEST_F(MountedTrashWalk, BindMountsOfTrashesAreNotEntered) {
  tree.File("data/Trash/files/home.bak");
  tree.File("data/Trash/info/home.bak.trashinfo");
  tree.File("search/plain.bak", 9);
  tree.File("mnt/sub/kept.bak", 10);
  ScopedVariable data("XDG_DATA_HOME", tree.Path("data"));
  struct Bound {
    const char* from;
    const char* at;
  };
  const Bound binds[] = {
      {"data/Trash", "search/a/home-trash"},
      {"data/Trash/files", "search/b/c/home-files"},
      {"data/Trash/info", "search/home-info"},
      {"mnt/.Trash-1000", "search/a/top-trash"},
      {"mnt/.Trash-1000/files", "search/top-files"},
      {"mnt/.Trash/0", "search/b/shared-user"},
      {"mnt/sub", "search/ordinary"},  // a bind of a plain folder is searched
  };
  BindMounts mounts;
  for (const Bound& bind : binds) {
    tree.Folder(bind.at);
    ASSERT_TRUE(mounts.Bind(tree.Path(bind.from), tree.Path(bind.at))) << bind.at << ": " << std::strerror(errno);
  }
  for (unsigned threads : {1u, 4u}) {
    EXPECT_THAT(
        Scan(tree.Path("search/"), "*.bak", true, {.threads = threads}),
        UnorderedElementsAre(Row{tree.Path("search/plain.bak"), 9}, Row{tree.Path("search/ordinary/kept.bak"), 10}));
  }
  for (const char* start : {"search/a/home-trash/", "search/b/c/home-files/", "search/home-info/",
                            "search/a/top-trash/", "search/top-files/", "search/b/shared-user/"}) {
    const SearchOutcome outcome = RunWith(tree.Path(start), Options{.custom = true, .customText = "*", .subdir = true});
    EXPECT_TRUE(outcome.summary.startInTrash) << start;
    EXPECT_TRUE(outcome.rows.rows.empty()) << start;
  }
  EXPECT_FALSE(RunWith(tree.Path("search/ordinary/"), Options{.custom = true, .customText = "*", .subdir = true})
                   .summary.startInTrash);
}

}  // namespace
}  // namespace quillfen
