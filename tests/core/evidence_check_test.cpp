#include "core/evidence_check.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/search_run.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

std::vector<std::string> Listed(const TempTree& tree, const std::string& masks, GitIgnoredQuery gitIgnored) {
  const SearchRequest request{
      .startFolder = tree.root(), .custom = true, .customText = masks, .ignoredByGit = std::move(gitIgnored)};
  LiveSearchOptions options;
  const std::atomic<bool> stop{false}, abandon{false};
  const SearchOutcome outcome = RunSearch(request, options, stop, abandon, {}, {.threads = 2});
  std::vector<std::string> listed;
  for (const ResultRow& row : outcome.rows.rows) {
    std::string text(row.Path().substr(tree.root().size()));
    if (const FolderContents* contents = outcome.rows.folders.Find(row.path)) {
      if (contents->evidence.gitIgnored) text += " git";
      if (contents->evidence.cacheDirTag) text += " tag";
      for (const EvidenceMarker& marker : contents->evidence.markers) text += " " + marker.name;
    }
    listed.push_back(text);
  }
  return listed;
}

// The Git seam is asked only for the folders a ":git-ignored" condition
// names, with their full paths; without one, nothing is ignored.
TEST(EvidenceCheck, TheGitSeamIsAskedForTheFoldersItsConditionNames) {
  TempTree tree;
  tree.File("a/out/x");
  tree.File("b/out/y");
  tree.File("c/build/z");
  std::mutex mutex;
  std::set<std::string> asked;
  const auto ignoredUnderA = [&](std::string_view path, bool folder) {
    EXPECT_TRUE(folder);
    const std::lock_guard lock(mutex);
    asked.emplace(path);
    return path == tree.Path("a/out/");
  };
  EXPECT_EQ(Listed(tree, "out/{:git-ignored}", ignoredUnderA), std::vector<std::string>{"a/out/ git"});
  EXPECT_EQ(asked, (std::set<std::string>{tree.Path("a/out/"), tree.Path("b/out/")}));
  EXPECT_EQ(Listed(tree, "out/{:git-ignored}", nullptr), std::vector<std::string>{});
  EXPECT_EQ(Listed(tree, "out/", nullptr), (std::vector<std::string>{"a/out/", "b/out/"}));
}

// Every condition that holds is recorded, not only the first; a wildcard
// names the file it found; a folder of the marker's name is no marker.
TEST(EvidenceCheck, EachConditionThatHeldIsRecorded) {
  TempTree tree;
  tree.File("p/App.csproj");
  tree.File("p/obj/marker");
  tree.Folder("q/App.csproj/");
  tree.File("q/obj/marker");
  tree.File("r/Cargo.toml");
  tree.File("r/target/CACHEDIR.TAG");
  testing::WriteBytes(tree.Path("r/target/CACHEDIR.TAG"), "Signature: 8a477f597d28d172789f06886806bc55");
  EXPECT_EQ(Listed(tree, "obj/{../*.csproj|marker|absent}", nullptr),
            std::vector<std::string>({"p/obj/ App.csproj marker", "q/obj/ marker"}));
  EXPECT_EQ(Listed(tree, "obj/{../*.csproj}", nullptr), std::vector<std::string>{"p/obj/ App.csproj"});
  EXPECT_EQ(Listed(tree, "target/{CACHEDIR.TAG|../Cargo.toml}", nullptr),
            std::vector<std::string>{"r/target/ tag Cargo.toml"});
}

// A folder whose conditions do not hold is searched as any other; one a
// never-entered mask's condition names is not.
TEST(EvidenceCheck, AFolderNotListedIsStillSearchedUnlessNeverEntered) {
  TempTree tree;
  tree.File("build/__pycache__/m.pyc");
  tree.File("build/keep.o");
  tree.File("lib/pyvenv.cfg");
  tree.File("lib/x.o");
  tree.File("pkg/x.o");
  EXPECT_EQ(Listed(tree, "build/{../setup.py};*.o;!*/{pyvenv.cfg}", nullptr),
            (std::vector<std::string>{"build/keep.o", "pkg/x.o"}));
}

}  // namespace
}  // namespace quillfen
