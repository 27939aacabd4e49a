#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/mask_kind.h"
#include "reference_search.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;
using Row = std::pair<std::string, std::uint64_t>;

TEST(ParseMask, Table) {
  using Kind = ParsedMask::Kind;
  struct Case {
    const char* mask;
    Kind kind;
    const char* name;
  };
  const Case cases[] = {
      {"*.o", Kind::kFile, "*.o"},
      {"", Kind::kFile, ""},
      {"!x", Kind::kFile, "!x"},  // a file named so
      {"__pycache__/", Kind::kFolder, "__pycache__"},
      {"*.egg-info/", Kind::kFolder, "*.egg-info"},
      {"!.git/", Kind::kNeverEntered, ".git"},
      {"!!x/", Kind::kNeverEntered, "!x"},
      {"/", Kind::kFolder, ""},
      {"!/", Kind::kNeverEntered, ""},
      {"a/b/", Kind::kFile, "a/b/"},  // a '/' elsewhere: a file mask matching nothing
      {"!a/b/", Kind::kFile, "!a/b/"},
      {"//", Kind::kFile, "//"},
      {"a/b", Kind::kFile, "a/b"},
      {"/x", Kind::kFile, "/x"},
  };
  for (const Case& c : cases) {
    const ParsedMask parsed = ParseMask(c.mask);
    EXPECT_EQ(parsed.kind, c.kind) << c.mask;
    EXPECT_EQ(parsed.name, c.name) << c.mask;
  }
}

// A small tree where file masks, folder masks and never-entered masks meet.
class FolderMasks : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.File("top.o", 1);
    tree.File("build/a.o", 10);
    tree.File("build/CMakeFiles/b.o", 20);
    tree.File("src/c.o", 30);
    tree.File("src/build/d.o", 40);
    tree.File("src/Build.o", 50);             // a file named like the folder mask
    tree.File(".git/objects/e.o", 60);
    tree.File("src/.git/f.o", 70);
    tree.File("x.egg-info/PKG-INFO", 80);
    tree.File("ünï/g.o", 90);
    tree.Folder("empty/");
  }
  Rows Search(const std::string& masks, bool subdir = true) {
    Options options;
    options.custom = true;
    options.customText = masks;
    options.subdir = subdir;
    return Sorted(RowsOf(RunWith(tree.root(), options, {.threads = 3})));
  }
  TempTree tree;
};

TEST_F(FolderMasks, EachMixtureListsWhatOneWalkPerMaskWould) {
  const char* texts[] = {
      "*.o",
      "build/",
      "BUILD/",  // folders match without regard to ASCII case, as files do
      "build/;*.o",
      "*.o;!.git/",
      "build/;!.git/;*.o",
      "!build/;build/;*.o",  // never entered wins: the folder is neither listed nor searched
      "*.egg-info/",
      "*/",
      "*.*/",  // as for files, ".*" also matches names without a dot
      "?\?/;?\?\?\?\?/",
      "ü*/;*.o",
      "!*/;*.o",  // only the start folder is searched
      "/;!/;*.o",
      "src/build/;a/b/;*.o",  // a '/' elsewhere matches nothing
      "build/;build/",      // two masks, two rows each
      "build/ ; !.git/ ",   // blanks trimmed as for files
  };
  for (const char* text : texts) {
    for (const bool subdir : {true, false}) {
      Options options;
      options.custom = true;
      options.customText = text;
      options.subdir = subdir;
      EXPECT_EQ(Search(text, subdir), Sorted(Reference(tree.root(), options))) << text << " subdir " << subdir;
    }
  }
}

TEST_F(FolderMasks, WorkAsStatedOnAHandMadeTree) {
  EXPECT_THAT(Search("build/;*.o;!.git/"),
              UnorderedElementsAre(Row{tree.Path("top.o"), 1}, Row{tree.Path("build/"), 30},
                                   Row{tree.Path("src/c.o"), 30}, Row{tree.Path("src/build/"), 40},
                                   Row{tree.Path("src/Build.o"), 50}, Row{tree.Path("ünï/g.o"), 90}));
  EXPECT_THAT(Search("build/", false), UnorderedElementsAre(Row{tree.Path("build/"), 30}));
  EXPECT_THAT(Search("empty/;!*.o/"), UnorderedElementsAre(Row{tree.Path("empty/"), 0}));
}

TEST_F(FolderMasks, TheStartFolderIsSearchedWhateverItsName) {
  Options options;
  options.custom = true;
  options.customText = "!.git/;*.o";
  const Rows rows = Sorted(RowsOf(RunWith(tree.Path(".git/"), options)));
  EXPECT_THAT(rows, UnorderedElementsAre(Row{tree.Path(".git/objects/e.o"), 60}));
}

// A matched folder holding links, nested matches and a file with two names.
TEST(FolderRows, CountEveryFileOnceAndFollowNoLink) {
  TempTree tree;
  tree.File("outside/big", 1000);
  tree.File("node_modules/a/index.js", 10);
  tree.File("node_modules/a/node_modules/b/index.js", 20);  // nested: counted, not listed
  tree.File("node_modules/c.o", 5);                          // not searched for other masks
  ASSERT_EQ(::link(tree.Path("node_modules/a/index.js").c_str(), tree.Path("node_modules/same").c_str()), 0);
  ASSERT_EQ(::link(tree.Path("outside/big").c_str(), tree.Path("node_modules/far").c_str()), 0);
  tree.Link("../outside", "node_modules/to-outside");
  tree.Link("../outside/big", "node_modules/big-link");
  tree.Folder("node_modules/empty");

  Options options;
  options.custom = true;
  options.customText = "node_modules/;*.o";
  for (unsigned threads : {1u, 4u}) {
    const SearchOutcome outcome = RunWith(tree.root(), options, {.threads = threads});
    // One file of two names here: 10 once; one with a name outside: its bytes
    // all the same, since they go with the folder.
    ASSERT_THAT(RowsOf(outcome), UnorderedElementsAre(Row{tree.Path("node_modules/"), 10 + 20 + 5 + 1000}));
    const ResultRow& row = outcome.rows.rows[0];
    const FolderContents* contents = outcome.rows.folders.Find(row.path);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->files, 7u);    // index.js twice, c.o, same, far and the two links
    EXPECT_EQ(contents->folders, 4u);  // a, a/node_modules, its b, empty
    EXPECT_FALSE(contents->holdsMount);
    EXPECT_EQ(row.Identity(), Identity(tree.Path("node_modules")));
    const ReferenceContents expected = ReferenceFolderContents(tree.Path("node_modules/"));
    EXPECT_EQ(expected.bytes, row.bytes);
    EXPECT_EQ(expected.files, contents->files);
    EXPECT_EQ(expected.folders, contents->folders);
  }
}

TEST(FolderRows, AFolderMatchedByTwoMasksSharesItsCounts) {
  TempTree tree;
  tree.File("target/x", 7);
  Options options;
  options.custom = true;
  options.customText = "target/;t*/";
  const SearchOutcome outcome = RunWith(tree.root(), options);
  ASSERT_EQ(outcome.rows.rows.size(), 2u);
  EXPECT_EQ(outcome.rows.rows[0].path, outcome.rows.rows[1].path);
  EXPECT_EQ(outcome.rows.rows[1].bytes, 7u);
  EXPECT_EQ(outcome.rows.folders.Find(outcome.rows.rows[1].path)->files, 1u);
}

// A tmpfs inside a matched folder, in a mount namespace of the test's own.
TEST(FolderRows, AMountInsideIsMarkedAndNotEntered) {
  static const int unshared =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
  if (unshared != 0) GTEST_SKIP() << "no mount namespace of our own: " << std::strerror(unshared);
  TempTree tree;
  tree.File("target/debug/x", 3);
  tree.Folder("target/debug/mnt");
  tree.Folder("plain/mnt");
  if (::mount("tmpfs", tree.Path("target/debug/mnt").c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{tree.Path("target/debug/mnt")};
  tree.File("target/debug/mnt/inside", 500);
  tree.File("target/debug/mnt/deeper/more", 600);

  Options options;
  options.custom = true;
  options.customText = "target/;mnt/";
  const SearchOutcome outcome = RunWith(tree.root(), options, {.threads = 2});
  EXPECT_THAT(RowsOf(outcome), UnorderedElementsAre(Row{tree.Path("target/"), 3}, Row{tree.Path("plain/mnt/"), 0}));
  for (const ResultRow& row : outcome.rows.rows) {
    const FolderContents* contents = outcome.rows.folders.Find(row.path);
    ASSERT_NE(contents, nullptr);
    const bool target = row.Path() == tree.Path("target/");
    EXPECT_EQ(contents->holdsMount, target) << row.Path();
    if (target) {
      EXPECT_EQ(contents->files, 1u);
      EXPECT_EQ(contents->folders, 2u);  // debug and the mount's root, not entered
    }
  }

  // A matched folder that is itself a mount's root is read, and marked.
  options.customText = "mnt/";
  const SearchOutcome mountRoot = RunWith(tree.Path("target/debug/"), options);
  ASSERT_THAT(RowsOf(mountRoot), UnorderedElementsAre(Row{tree.Path("target/debug/mnt/"), 1100}));
  EXPECT_TRUE(mountRoot.rows.folders.Find(mountRoot.rows.rows[0].path)->holdsMount);
}

}  // namespace
}  // namespace quillfen
