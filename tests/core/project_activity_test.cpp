#include "core/project_activity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/search_run.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;
using ::testing::UnorderedElementsAreArray;

constexpr std::int64_t kDay = 86400;

// Sets the modification time of the tree's `relative` to `days` ago.
void Age(const TempTree& tree, const std::string& relative, int days) {
  const struct timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                                    {.tv_sec = std::time(nullptr) - days * kDay, .tv_nsec = 0}};
  if (::utimensat(AT_FDCWD, tree.Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) std::abort();
}

struct Listed {
  std::vector<std::string> rows;  // relative to the tree
  std::uint64_t heldBack = 0;
};

Listed Search(const TempTree& tree, const std::string& masks, int idleDays, unsigned threads = 3) {
  const SearchRequest request{
      .startFolder = tree.root(), .custom = true, .customText = masks, .idleDays = idleDays};
  LiveSearchOptions live;
  const std::atomic<bool> never{false};
  const SearchOutcome outcome = RunSearch(request, live, never, never, {}, {.threads = threads});
  Listed listed{.rows = {}, .heldBack = outcome.summary.heldBackActive};
  for (const ResultRow& row : outcome.rows.rows)
    listed.rows.emplace_back(row.Path().substr(tree.root().size()));
  return listed;
}

TEST(IsProjectMarker, Table) {
  const struct {
    const char* name;
    bool marker;
  } cases[] = {
      {"Cargo.toml", true},  {"package.json", true}, {".git", true},       {"App.csproj", true},
      {"thesis.tex", true},  {"x.cabal", true},      {"CMakeLists.txt", true},
      {"cargo.toml", false},  // the names are exact
      {".csproj", false},     // an ending alone names no project
      {"main.rs", false},    {".gitignore", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProjectMarker(c.name), c.marker) << c.name;
}

// Old sources with a fresh `target/` beside Cargo.toml; a fresh `.git/` and
// fresh build output, neither of which is the project's own activity.
class IdleProject : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"app/Cargo.toml", "app/src/main.rs", "app/src/deep/er/util.rs", "app/README"}) {
      tree.File(file, 10);
      Age(tree, file, 60);
    }
    tree.File("app/target/debug/app", 100);  // fresh: a matched row
    tree.File("app/src/deep/er/util.o", 5);  // fresh: a matched row
    tree.File("app/.git/HEAD", 1);           // fresh: Git's own
    tree.File("app/.git/objects/ab/cd", 1);
  }
  TempTree tree;
};

TEST_F(IdleProject, OldSourcesMakeItIdleWhateverItsOutputAndGitSay) {
  for (unsigned threads : {1u, 4u}) {
    const Listed listed = Search(tree, "target/;*.o", 30, threads);
    EXPECT_THAT(listed.rows, UnorderedElementsAreArray({"app/target/", "app/src/deep/er/util.o"})) << threads;
    EXPECT_EQ(listed.heldBack, 0u);
  }
}

TEST_F(IdleProject, OneEditedFileDeepInsideMakesItActive) {
  tree.File("app/src/deep/er/util.rs", 11);  // just edited
  const Listed listed = Search(tree, "target/;*.o", 30);
  EXPECT_THAT(listed.rows, ::testing::IsEmpty());
  EXPECT_EQ(listed.heldBack, 2u);
  // The days are a bound: the same edit 40 days ago is 40 days idle.
  Age(tree, "app/src/deep/er/util.rs", 40);
  EXPECT_EQ(Search(tree, "target/;*.o", 30).rows.size(), 2u);
  EXPECT_EQ(Search(tree, "target/;*.o", 45).heldBack, 2u);
}

TEST_F(IdleProject, WithoutTheFilterEveryRowIsListed) {
  tree.File("app/src/main.rs", 11);
  const Listed listed = Search(tree, "target/;*.o", 0);
  EXPECT_EQ(listed.rows.size(), 2u);
  EXPECT_EQ(listed.heldBack, 0u);
}

TEST_F(IdleProject, ANestedProjectsFilesCountForItAlone) {
  tree.File("app/web/package.json", 1);  // fresh: the nested project is active
  tree.File("app/web/node_modules/x/index.js", 1);
  const Listed listed = Search(tree, "target/;*.o;node_modules/", 30);
  EXPECT_THAT(listed.rows, UnorderedElementsAreArray({"app/target/", "app/src/deep/er/util.o"}));
  EXPECT_EQ(listed.heldBack, 1u);
}

TEST_F(IdleProject, AGitOfItsOwnMakesAProject) {
  // Without a build file, `.git` alone marks the root; the old sources there
  // make it idle although a fresh file lies loose above it.
  tree.File("lib/.git/HEAD", 1);
  tree.File("lib/notes.txt", 1);
  Age(tree, "lib/notes.txt", 90);
  tree.File("lib/out.o", 1);
  tree.File("loose.txt", 1);
  const Listed listed = Search(tree, "target/;*.o", 30);
  EXPECT_THAT(listed.rows, UnorderedElementsAreArray({"app/target/", "app/src/deep/er/util.o", "lib/out.o"}));
}

TEST(IdleRowWithoutProject, IsJudgedByItsOwnTime) {
  TempTree tree;
  tree.File("old.o", 1);
  Age(tree, "old.o", 60);
  tree.File("new.o", 1);
  tree.File("stale/build/a", 1);  // a folder row: the newest inside counts
  tree.File("stale/build/b/c", 1);
  Age(tree, "stale/build/a", 60);
  Age(tree, "stale/build/b/c", 60);
  // Its time is the Modified column's: the newest of the folder, the
  // folders and the files inside it, so those are old too.
  Age(tree, "stale/build/b", 60);
  Age(tree, "stale/build", 60);
  tree.File("busy/build/a", 1);
  tree.File("busy/build/b/c", 1);
  Age(tree, "busy/build/a", 60);
  tree.File("empty/build/.keep-me-not", 0);
  tree.Folder("hollow/build/");  // holds no file: the folder's own time
  Age(tree, "hollow/build/", 60);
  ::unlink(tree.Path("empty/build/.keep-me-not").c_str());
  const Listed listed = Search(tree, "*.o;build/", 30);
  EXPECT_THAT(listed.rows, UnorderedElementsAreArray({"old.o", "stale/build/", "hollow/build/"}));
  EXPECT_EQ(listed.heldBack, 3u);  // new.o, busy/build/, empty/build/ (its own time is now)
}

}  // namespace
}  // namespace quillfen
