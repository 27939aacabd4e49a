#include "core/search_run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

#include "core/folder_argument.h"
#include "platform/windows/wide_text.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

// Every row of a search of `folder` (as a Windows user names it) with the
// custom masks `masks`, by its path below `tree`, with its guard.
std::map<std::string, Guard> Search(const TempTree& tree, const std::string& folder, const std::string& masks) {
  const FolderArgument named = FolderFromArgument(folder, "C:/");
  EXPECT_EQ(named.problem, FolderArgument::Problem::kNone);
  const SearchRequest request{.startFolder = named.folder, .custom = true, .customText = masks};
  const LiveSearchOptions options;
  const std::atomic<bool> stop{false};
  const std::atomic<bool> abandon{false};
  const SearchOutcome outcome = RunSearch(request, options, stop, abandon, {});
  EXPECT_TRUE(outcome.startOpened);
  EXPECT_EQ(outcome.summary.unreadable, 0u);
  std::map<std::string, Guard> rows;
  for (const ResultRow& row : outcome.rows.rows) {
    const std::string_view path = row.Path();
    EXPECT_TRUE(path.starts_with(tree.root())) << path;
    rows[std::string(path.substr(tree.root().size()))] = row.guarded ? outcome.rows.guards.Find(row.path) : Guard::None;
  }
  return rows;
}

// The walk through the Windows listing: Chinese names, a file deeper than
// MAX_PATH, a read-only file, a folder mask's row; named in the Windows form
// the user types, the rows are in the program's form below it.
TEST(WindowsSearch, WalksChineseLongAndReadOnlyNamesFromAWindowsFolderName) {
  const TempTree tree;
  std::string deep;
  for (int i = 0; i < 10; ++i) deep += std::string(30, static_cast<char>('a' + i)) + "/";
  tree.File("\xe4\xb8\xad\xe6\x96\x87/\xe5\x9e\x83\xe5\x9c\xbe.bak", 3);  // 中文/垃圾.bak
  tree.File(deep + "far.bak", 1);
  tree.File("ro.bak", 1);
  ASSERT_TRUE(SetFileAttributesW(SystemPath(tree.Path("ro.bak")).c_str(), FILE_ATTRIBUTE_READONLY));
  tree.File("build/out.o", 1);
  tree.File("keep.txt", 1);
  ASSERT_GT(tree.Path(deep + "far.bak").size(), std::size_t{MAX_PATH});
  std::wstring typed = SystemPath(tree.root()).substr(4);  // "C:\...\", as typed: without the \\?\ prefix
  typed.pop_back();
  const std::map<std::string, Guard> expected = {{"\xe4\xb8\xad\xe6\x96\x87/\xe5\x9e\x83\xe5\x9c\xbe.bak", Guard::None},
                                                 {deep + "far.bak", Guard::None},
                                                 {"ro.bak", Guard::None},
                                                 {"build/", Guard::None}};
  EXPECT_EQ(Search(tree, Utf8FromWide(typed), "*.bak;build/"), expected);
  EXPECT_EQ(Search(tree, Utf8FromWide(typed) + "\\", "*.bak;build/"), expected);
}

// No Git index is read on Windows: what a repository tracks is unknown, so
// each of its rows is guarded for that, and the rest of the tree is not.
TEST(WindowsSearch, EveryRowOfARepositoryIsGuardedForItsUnreadIndex) {
  const TempTree tree;
  tree.File("repo/.git/HEAD", 1);
  tree.File("repo/model.obj", 1);
  tree.File("repo/sub/x.obj", 1);
  tree.File("loose.obj", 1);
  std::wstring typed = SystemPath(tree.root()).substr(4);
  EXPECT_EQ(Search(tree, Utf8FromWide(typed), "*.obj"),
            (std::map<std::string, Guard>{{"loose.obj", Guard::None},
                                          {"repo/model.obj", Guard::IndexUnread},
                                          {"repo/sub/x.obj", Guard::IndexUnread}}));
}

}  // namespace
}  // namespace quillfen
