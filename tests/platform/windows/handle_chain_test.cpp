/*
 * Tests HandleChain on a real folder tree: which folders it keeps from being renamed, and which
 * relative paths it refuses. Both tests first call OpenStart with the root's identity, then Open
 * paths below it. Opening another path lets go of held folders that do not lie on it.
 */
#include "platform/windows/handle_chain.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/file_facts.h"
#include "platform/windows/wide_text.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

FileIdentity IdentityAt(const std::string& path) {
  // Share mode 7 is read, write and delete together; without backup semantics CreateFileW cannot
  // open a folder.
  const HANDLE handle = CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  FileFacts facts;
  EXPECT_EQ(ReadFileFacts(handle, facts), 0);
  CloseHandle(handle);
  return facts.identity;
}

bool Moves(const std::string& from, const std::string& to) {
  const bool moved = MoveFileW(SystemPath(from).c_str(), SystemPath(to).c_str());
  // Moved back at once, so a successful probe leaves the tree as the later checks expect it.
  if (moved) MoveFileW(SystemPath(to).c_str(), SystemPath(from).c_str());
  return moved;
}

// Every folder the chain holds stays in its place: nobody can rename it
// (nor so swap it for a junction) until the chain lets it go.
TEST(HandleChain, AHeldFolderCannotMoveUntilLetGo) {
  testing::TempTree tree;
  tree.Folder("a/b/c");
  HandleChain chain;
  ASSERT_EQ(chain.OpenStart(tree.root(), IdentityAt(tree.root())), 0);
  ASSERT_NE(chain.Open("a/b").handle, kNoHandle);
  EXPECT_FALSE(Moves(tree.Path("a"), tree.Path("a2")));
  EXPECT_FALSE(Moves(tree.Path("a/b"), tree.Path("a/b2")));
  EXPECT_TRUE(Moves(tree.Path("a/b/c"), tree.Path("a/b/c2")));  // below the last folder: not held
  ASSERT_NE(chain.Open("a").handle, kNoHandle);
  EXPECT_TRUE(Moves(tree.Path("a/b"), tree.Path("a/b2")));
  EXPECT_FALSE(Moves(tree.Path("a"), tree.Path("a2")));
}

TEST(HandleChain, RefusesWhatIsNoFolderOnTheWay) {
  testing::TempTree tree;
  tree.File("f/file");
  HandleChain chain;
  ASSERT_EQ(chain.OpenStart(tree.root(), IdentityAt(tree.root())), 0);
  EXPECT_EQ(chain.Open("f/file").error, HandleChain::kChanged);
  EXPECT_EQ(chain.Open("f/../f").error, EINVAL);
  EXPECT_EQ(chain.Open("f//x").error, EINVAL);
  EXPECT_EQ(chain.Open("missing").error, ENOENT);
  // The refusals before leave the chain usable: it still opens a plain folder from the same start.
  EXPECT_NE(chain.Open("f").handle, kNoHandle);
}

}  // namespace
}  // namespace quillfen
