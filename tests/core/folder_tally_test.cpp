#include "core/folder_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace quillfen {
namespace {

FileIdentity Inode(std::uint64_t inode) { return {.device = 7, .inode = inode}; }

// A file with several links adds its bytes once. Inode numbers that differ
// only in bits a narrower inode type would drop are different files, and
// each adds its own.
TEST(FolderTallyTest, AFileWithSeveralLinksIsFirstMetOnce) {
  FolderTally tally;
  constexpr std::uint64_t kInode = 12;
  for (const std::uint64_t other :
       {kInode + (std::uint64_t{1} << 16), kInode + (std::uint64_t{1} << 32), kInode | (std::uint64_t{1} << 63)}) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(tally.FirstLink(Inode(other), 2, 4096));
    EXPECT_FALSE(tally.FirstLink(Inode(other), 2, 4096));
  }
  EXPECT_TRUE(tally.FirstLink(Inode(kInode), 3, 4096));
  EXPECT_FALSE(tally.FirstLink(Inode(kInode), 3, 4096));
}

// Each file with several links is handed on once, with how many of its
// links were met below the folder: what says whether removing it frees it.
TEST(FolderTallyTest, ItsLinkedFilesSayHowManyLinksLieInside) {
  FolderTally tally;
  tally.FirstLink(Inode(1), 2, 8192);
  tally.FirstLink(Inode(1), 2, 8192);
  tally.FirstLink(Inode(2), 3, 4096);
  std::vector<LinkedFile> linked = tally.Linked();
  std::sort(linked.begin(), linked.end(),
            [](const LinkedFile& a, const LinkedFile& b) { return a.identity.inode < b.identity.inode; });
  ASSERT_EQ(linked.size(), 2u);
  EXPECT_EQ(linked[0].inside, 2u);
  EXPECT_EQ(linked[0].links, 2u);
  EXPECT_EQ(linked[0].disk, 8192u);
  EXPECT_EQ(linked[1].inside, 1u);
  EXPECT_EQ(linked[1].links, 3u);
}

}  // namespace
}  // namespace quillfen
