/*
 * Checks that AvailableBytes gives a value for a folder's path and a file's path alike, and
 * nullopt rather than zero for a path that does not exist.
 */
#include "platform/free_space.h"

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace quillfen {
namespace {

TEST(WindowsFreeSpace, IsReadThroughAFolderOrAFileAndMissingForNoPath) {
  const testing::TempTree tree;
  tree.File("file", 10);
  const std::optional<std::uint64_t> folder = AvailableBytes(tree.root());
  ASSERT_TRUE(folder.has_value());
  EXPECT_GT(*folder, 0u);
  EXPECT_TRUE(AvailableBytes(tree.Path("file")).has_value());
  EXPECT_EQ(AvailableBytes(tree.Path("none")), std::nullopt);
}

}  // namespace
}  // namespace quillfen
