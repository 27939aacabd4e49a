#include "core/row_guards.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/result_list.h"
#include "core/search_run.h"
#include "git_repo.h"
#include "reference_search.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;

// A tree with a repository in it: a tracked 3D model beside an untracked
// one, a build/ folder under version control, an ignored target/, a nested
// repository, and folders kept by a .quillfen-keep (directly and deep down).
class RowGuards : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveGit()) GTEST_SKIP() << "git is not installed";
    tree.File("loose.obj", 1);
    tree.File("repo/model.obj", 10);
    tree.File("repo/stray.obj", 20);
    tree.File("repo/build/CMakeLists.txt", 1);
    tree.File("repo/build/x.obj", 1);
    tree.File("repo/target/a.obj", 1);
    WriteBytes(tree.Path("repo/.gitignore"), "target/\n");
    tree.File("repo/vendor/lib/z.obj", 1);
    tree.File("repo/vendor/lib/z2.obj", 1);
    tree.File("repo/keep/.quillfen-keep");
    tree.File("repo/keep/k.obj", 1);
    tree.File("repo/keep/deep/d.obj", 1);
    tree.File("repo/cache/sub/.quillfen-keep");
    tree.File("repo/out/o.obj", 1);
    ASSERT_TRUE(RunGit(tree.Path("repo"), "init -q"));
    ASSERT_TRUE(RunGit(tree.Path("repo"), "add model.obj build/CMakeLists.txt .gitignore"));
    ASSERT_TRUE(RunGit(tree.Path("repo/vendor/lib"), "init -q"));
    ASSERT_TRUE(RunGit(tree.Path("repo/vendor/lib"), "add z2.obj"));
  }

  // Every row of a search of `folder` (below the tree) with `masks`, by its
  // path below the tree, with its guard, as the list that adopts them says.
  std::map<std::string, Guard> Guards(const std::string& folder, const std::string& masks) {
    SearchOutcome outcome = RunWith(tree.Path(folder), Options{.custom = true, .customText = masks, .subdir = true});
    ResultList list;
    list.Adopt(std::move(outcome.rows));
    std::map<std::string, Guard> guards;
    for (std::size_t i = 0; i < list.size(); ++i)
      guards[std::string(list.Path(i).substr(tree.root().size()))] = list.GuardOf(i);
    return guards;
  }

  TempTree tree;
};

TEST_F(RowGuards, FileRowsAreGuardedByTheIndexAndByAKeepFile) {
  const std::map<std::string, Guard> expected{
      {"loose.obj", Guard::None},
      {"repo/model.obj", Guard::Tracked},
      {"repo/stray.obj", Guard::None},
      {"repo/build/x.obj", Guard::None},
      {"repo/target/a.obj", Guard::None},     // ignored is not tracked
      {"repo/vendor/lib/z.obj", Guard::None},  // the nested repository's, which does not track it
      {"repo/vendor/lib/z2.obj", Guard::Tracked},
      {"repo/keep/k.obj", Guard::KeepFile},
      {"repo/keep/deep/d.obj", Guard::KeepFile},
      {"repo/out/o.obj", Guard::None},
  };
  EXPECT_EQ(Guards("", "*.obj"), expected);
}

TEST_F(RowGuards, FolderRowsAreGuardedByWhatTheyHold) {
  const std::map<std::string, Guard> expected{
      {"repo/build/", Guard::HoldsTracked}, {"repo/target/", Guard::None},    {"repo/vendor/lib/", Guard::OwnGit},
      {"repo/keep/", Guard::KeepFile},      {"repo/cache/", Guard::KeepFile}, {"repo/out/", Guard::None},
  };
  EXPECT_EQ(Guards("", "build/;target/;lib/;keep/;cache/;out/"), expected);
}

// A folder its repository ignores carries that as evidence; one it does
// not, or one in no repository, does not.
TEST_F(RowGuards, AnIgnoredFolderRowSaysSo) {
  tree.File("elsewhere/target/t", 1);
  const SearchOutcome outcome = RunWith(tree.root(), Options{.custom = true, .customText = "target/;build/", .subdir = true});
  std::map<std::string, bool> ignored;
  for (const ResultRow& row : outcome.rows.rows)
    ignored[std::string(row.Path().substr(tree.root().size()))] = outcome.rows.folders.Find(row.path)->evidence.gitIgnored;
  EXPECT_EQ(ignored, (std::map<std::string, bool>{
                         {"repo/target/", true}, {"repo/build/", false}, {"elsewhere/target/", false}}));
}

TEST_F(RowGuards, ASearchInsideARepositoryOrAKeptFolderFindsThemAbove) {
  EXPECT_EQ(Guards("repo/build/", "*.txt;*.obj"),
            (std::map<std::string, Guard>{{"repo/build/CMakeLists.txt", Guard::Tracked},
                                          {"repo/build/x.obj", Guard::None}}));
  EXPECT_EQ(Guards("repo/keep/deep/", "*.obj"), (std::map<std::string, Guard>{{"repo/keep/deep/d.obj", Guard::KeepFile}}));
}

// After a stop the walk may not have reached a folder's `.git` or
// `.quillfen-keep`: the guards then look on disk. Rows made by hand stand
// for such a walk, which met neither.
TEST_F(RowGuards, AfterAStopTheGuardsLookOnDisk) {
  ResultRows rows;
  for (const char* name : {"repo/model.obj", "repo/stray.obj", "repo/keep/k.obj"}) {
    const std::string path = tree.Path(name);
    rows.rows.push_back(StoreRow(rows.paths, {}, path));
  }
  const std::string start = tree.Path("repo/");
  for (const bool complete : {true, false}) {
    GitRepositories git;
    std::vector<ResultRow> copy = rows.rows;
    const GuardTable guards = GuardRows(
        copy, rows.folders, GuardSigns{.startFolder = start, .keepFolders = {}, .gitSeen = false, .complete = complete},
        git);
    // Started inside the repository, the index is read either way.
    EXPECT_EQ(guards.Find(copy[0].path), Guard::Tracked) << complete;
    EXPECT_EQ(guards.Find(copy[1].path), Guard::None) << complete;
    EXPECT_EQ(guards.Find(copy[2].path), complete ? Guard::None : Guard::KeepFile) << complete;
  }
  GitRepositories git;
  std::vector<ResultRow> outside = rows.rows;
  const GuardTable fromAbove = GuardRows(
      outside, rows.folders,
      GuardSigns{.startFolder = tree.root(), .keepFolders = {}, .gitSeen = false, .complete = false}, git);
  EXPECT_EQ(fromAbove.Find(outside[0].path), Guard::Tracked);  // no .git met, yet looked for
}

// An index that cannot be read tells nothing of what the repository tracks:
// every row in its work tree is kept, folder rows too (a nested repository
// whose index reads keeps its own answers).
TEST_F(RowGuards, AnIndexThatCannotBeReadGuardsEveryRowOfItsWorkTree) {
  WriteBytes(tree.Path("repo/.git/index"), "DIRC garbage, no index at all");
  EXPECT_EQ(Guards("", "*.obj;target/"),
            (std::map<std::string, Guard>{{"loose.obj", Guard::None},
                                          {"repo/model.obj", Guard::IndexUnread},
                                          {"repo/stray.obj", Guard::IndexUnread},
                                          {"repo/build/x.obj", Guard::IndexUnread},
                                          {"repo/target/", Guard::IndexUnread},
                                          {"repo/vendor/lib/z.obj", Guard::None},
                                          {"repo/vendor/lib/z2.obj", Guard::Tracked},
                                          {"repo/keep/k.obj", Guard::KeepFile},
                                          {"repo/keep/deep/d.obj", Guard::KeepFile},
                                          {"repo/out/o.obj", Guard::IndexUnread}}));
}

TEST(RowGuardsWithoutGit, ATreeWithoutRepositoriesOrKeepFilesGuardsNothing) {
  TempTree tree;
  tree.File("a.obj", 1);
  tree.File("sub/b.obj", 1);
  tree.File("sub/x.git", 1);  // named like, but no .git
  const SearchOutcome outcome = RunWith(tree.root(), Options{.custom = true, .customText = "*.obj;sub/", .subdir = true});
  EXPECT_EQ(outcome.rows.rows.size(), 2u);
  EXPECT_TRUE(outcome.rows.guards.empty());
  for (const ResultRow& row : outcome.rows.rows) EXPECT_EQ(row.guarded, 0u) << row.Path();
}

}  // namespace
}  // namespace quillfen
