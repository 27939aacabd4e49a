#include "core/folder_tally.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quillfen {
namespace {

// A file with several links adds its bytes once. Inode numbers that differ
// only in bits a narrower inode type would drop are different files, and
// each adds its own.
TEST(FolderTallyTest, AFileWithSeveralLinksIsFirstMetOnce) {
  FolderTally tally;
  constexpr std::uint64_t kInode = 12;
  for (const std::uint64_t other :
       {kInode + (std::uint64_t{1} << 16), kInode + (std::uint64_t{1} << 32), kInode | (std::uint64_t{1} << 63)}) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(tally.FirstLink(other));
    EXPECT_FALSE(tally.FirstLink(other));
  }
  EXPECT_TRUE(tally.FirstLink(kInode));
  EXPECT_FALSE(tally.FirstLink(kInode));
}

}  // namespace
}  // namespace quillfen
