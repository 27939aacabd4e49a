#include "platform/file_identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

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

// A row's stamp in 8 bytes: times a nanosecond apart, on either side of
// 1970, and the same time as a birth or a change time all differ; none is
// the stamp never read, the edges of the years it holds included; and the
// kind is known again from it.
TEST(FileIdentityTest, AListedStampTellsEveryTimeAndItsKindApart) {
  using Time = FileStamp::Time;
  struct Case {
    Time time;
    std::int64_t seconds;
    std::uint32_t nanoseconds;
  };
  const Case cases[] = {
      {Time::kBirth, 1'700'000'000, 0},
      {Time::kBirth, 1'700'000'000, 1},
      {Time::kChange, 1'700'000'000, 0},
      {Time::kChange, 1'700'000'000, 1},
      {Time::kBirth, 0, 0},
      {Time::kChange, 0, 0},
      {Time::kBirth, -1, 999'999'999},
      {Time::kChange, -1, 999'999'999},
      {Time::kBirth, 4'000'000'000, 5},
  };
  std::vector<ListedStamp> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << '.' << c.nanoseconds);
    const ListedStamp stamp = ListedStamp::Of(c.time, c.seconds, c.nanoseconds);
    EXPECT_TRUE(stamp.known());
    EXPECT_EQ(stamp.birth(), c.time == Time::kBirth);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), stamp), 0);
    seen.push_back(stamp);
  }
  for (const std::int64_t edge : {INT64_MIN, INT64_MAX}) {
    for (const Time time : {Time::kBirth, Time::kChange}) {
      const ListedStamp stamp = ListedStamp::Of(time, edge, 999'999'999);
      EXPECT_TRUE(stamp.known()) << edge;
      EXPECT_EQ(stamp.birth(), time == Time::kBirth) << edge;
    }
  }
  EXPECT_FALSE(ListedStamp{}.known());
  EXPECT_FALSE(ListedStamp{}.birth());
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
