#include "platform/file_identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::Identity;
using quillfen::testing::TempTree;

// Where a system's own device or file number type is narrower than 64 bits,
// numbers that differ only above its width would fall together. Every bit
// of both numbers must tell identities apart, in their hash too (a size_t of
// 32 bits must not drop the high half).
TEST(FileIdentityTest, IdentitiesDifferingOnlyInHighBitsStayApart) {
  constexpr std::uint64_t kHigh32 = std::uint64_t{1} << 32;
  constexpr std::uint64_t kHigh16 = std::uint64_t{1} << 16;
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  const FileIdentity base{.device = 7, .inode = 42};
  const FileIdentity apart[] = {
      {.device = 7 + kHigh16, .inode = 42}, {.device = 7 + kHigh32, .inode = 42}, {.device = 7 | kTop, .inode = 42},
      {.device = 7, .inode = 42 + kHigh16}, {.device = 7, .inode = 42 + kHigh32}, {.device = 7, .inode = 42 | kTop},
  };
  std::unordered_map<FileIdentity, int> seen{{base, 0}};
  int index = 0;
  for (const FileIdentity& other : apart) {
    SCOPED_TRACE(::testing::Message() << other.device << ' ' << other.inode);
    EXPECT_NE(other, base);
    EXPECT_NE(std::hash<FileIdentity>()(other), std::hash<FileIdentity>()(base));
    EXPECT_TRUE(seen.emplace(other, ++index).second);
  }
  EXPECT_EQ(seen.size(), 1 + std::size(apart));
  EXPECT_EQ(seen.at(base), 0);
}

TEST(FileIdentityTest, AnOpenHandleHasTheIdentityOfItsName) {
  TempTree tree;
  tree.File("a");
  tree.File("b");
  const int fd = ::open(tree.Path("a").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(IdentityOf(fd), Identity(tree.Path("a")));
  EXPECT_NE(IdentityOf(fd), Identity(tree.Path("b")));
  ::close(fd);
  EXPECT_EQ(IdentityOf(fd), std::nullopt);
}

}  // namespace
}  // namespace quillfen
