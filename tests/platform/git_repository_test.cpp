/*
 * Builds a real repository on disk with the git command and checks which paths it tracks, which
 * ones its ignore rules cover, and which repository a path belongs to. SetUp fills the index
 * before each fixture test, and the tests then ask through freshly opened objects. Questions to a
 * single repository use paths relative to its root, while the lookup across repositories and the
 * ignore predicate made from it take full paths. The last test needs no git: it looks for a keep
 * file in a folder and its parents.
 */
#include "platform/git_repository.h"
#include "platform/git_repositories.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "git_repo.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;

// A repository with a tracked model and build script, an untracked file, an
// ignored target/ and a folder whose name starts like a tracked one's.
class GitRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a fatal failure in SetUp also keeps the test body from running, so no test meets a
    // half-built repository.
    if (!HaveGit()) GTEST_SKIP() << "git is not installed";
    tree.File("repo/model.obj", 5);
    tree.File("repo/stray.obj", 5);
    tree.File("repo/build/CMakeLists.txt", 5);
    tree.File("repo/buil/x", 5);
    tree.File("repo/target/debug/app", 5);
    WriteBytes(tree.Path("repo/.gitignore"), "target/\n*.log\n");
    ASSERT_TRUE(RunGit(tree.Path("repo"), "init -q"));
    // Nothing is committed: being in the index is enough to count as tracked.
    ASSERT_TRUE(RunGit(tree.Path("repo"), "add model.obj build/CMakeLists.txt .gitignore"));
  }
  TempTree tree;
};

TEST_F(GitRepositoryTest, TheIndexSaysWhatIsTracked) {
  const auto repository = GitRepository::Open(tree.Path("repo/"));
  ASSERT_NE(repository, nullptr);
  struct Case {
    const char* path;
    bool folder;
    bool tracked;
  };
  const Case cases[] = {
      {"model.obj", false, true},  {"stray.obj", false, false}, {"build/", true, true},
      {"buil/", true, false},  // sorts beside build/ but holds nothing tracked
      {"build", false, false},     {"target/", true, false},    {"build/CMakeLists.txt", false, true},
  };
  // A folder is tracked when an index entry lies below it. The slash matters: "buil/" is no prefix
  // of "build/CMakeLists.txt", though "buil" is.
  for (const Case& c : cases) EXPECT_EQ(repository->Tracked(c.path, c.folder), c.tracked) << c.path;
}

TEST_F(GitRepositoryTest, TheIgnoreRulesSayWhatIsIgnored) {
  const auto repository = GitRepository::Open(tree.Path("repo/"));
  ASSERT_NE(repository, nullptr);
  EXPECT_TRUE(repository->Ignored("target/", true));
  // The rule "target/" matches folders only, so without the slash it is the flag that makes this
  // one match.
  EXPECT_TRUE(repository->Ignored("target", true));
  // No such file was made: the rules alone decide, and "*.log" applies at any depth.
  EXPECT_TRUE(repository->Ignored("build/out.log", false));
  EXPECT_FALSE(repository->Ignored("build/", true));
  EXPECT_FALSE(repository->Ignored("stray.obj", false));
}

// Root cleaning another user's tree still sees what its repository tracks.
TEST_F(GitRepositoryTest, ARepositoryAnotherUserOwnsIsRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the repository away";
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Path("repo"), error))
    ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
  // The iterator yields what is inside the folder, not the folder itself, whose owner git's own
  // ownership check also looks at.
  ASSERT_EQ(::lchown(tree.Path("repo").c_str(), 65534, 65534), 0);
  const auto repository = GitRepository::Open(tree.Path("repo/"));
  ASSERT_NE(repository, nullptr);
  EXPECT_TRUE(repository->Tracked("model.obj", false));
  EXPECT_TRUE(repository->Ignored("target/", true));
}

TEST_F(GitRepositoryTest, NoRepositoryOpensWhereThereIsNone) {
  // This folder lies inside a repository but has no .git of its own: Open does not search upwards,
  // FindFor does.
  EXPECT_EQ(GitRepository::Open(tree.Path("repo/build/")), nullptr);
  EXPECT_EQ(GitRepository::Open(tree.Path("missing/")), nullptr);
}

TEST_F(GitRepositoryTest, APathFindsTheNearestRepositoryAboveIt) {
  tree.File("repo/vendor/lib/inner.obj", 1);
  ASSERT_TRUE(RunGit(tree.Path("repo/vendor/lib"), "init -q"));
  ASSERT_TRUE(RunGit(tree.Path("repo/vendor/lib"), "add inner.obj"));
  tree.File("junk/.git", 1);  // a .git that is no repository
  tree.File("junk/a.obj", 1);
  GitRepositories repositories;
  const GitPlace outer = repositories.FindFor(tree.Path("repo/build/CMakeLists.txt"));
  ASSERT_NE(outer.repository, nullptr);
  // The length includes the final slash, so cutting that much off the full path leaves
  // "build/CMakeLists.txt", the form Tracked takes.
  EXPECT_EQ(outer.rootLength, tree.Path("repo/").size());
  EXPECT_TRUE(outer.repository->Tracked("build/CMakeLists.txt", false));
  const GitPlace inner = repositories.FindFor(tree.Path("repo/vendor/lib/inner.obj"));
  ASSERT_NE(inner.repository, nullptr);
  EXPECT_NE(inner.repository, outer.repository);
  EXPECT_TRUE(inner.repository->Tracked("inner.obj", false));
  // A folder row's own .git is a repository of its own, not its place.
  EXPECT_EQ(repositories.FindFor(tree.Path("repo/vendor/lib/")).repository, outer.repository);
  // Each repository opens once, however often it is asked.
  EXPECT_EQ(repositories.FindFor(tree.Path("repo/model.obj")).repository, outer.repository);
  EXPECT_EQ(repositories.FindFor(tree.Path("junk/a.obj")).repository, nullptr);

  // The predicate gets full paths, and a path in no repository, such as junk/a.obj, counts as not
  // ignored.
  const auto ignored = IgnoredByGit(repositories);
  EXPECT_TRUE(ignored(tree.Path("repo/target/"), true));
  EXPECT_FALSE(ignored(tree.Path("repo/build/"), true));
  EXPECT_FALSE(ignored(tree.Path("junk/a.obj"), false));
}

TEST(HeldAtOrAbove, LooksAtTheFolderAndEveryFolderAbove) {
  TempTree tree;
  tree.File("a/.quillfen-keep");
  tree.Folder("a/b/c/");
  tree.Folder("d/");
  EXPECT_TRUE(HeldAtOrAbove(tree.Path("a/"), kKeepFileName));
  EXPECT_TRUE(HeldAtOrAbove(tree.Path("a/b/c/"), kKeepFileName));
  // Only the way up counts: the keep file in the sibling a/ does not hold d/.
  EXPECT_FALSE(HeldAtOrAbove(tree.Path("d/"), kKeepFileName));
}

}  // namespace
}  // namespace quillfen
