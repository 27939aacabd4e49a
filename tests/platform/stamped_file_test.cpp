#include "platform/stamped_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::Identity;
using testing::TempTree;

int WithoutBirthTime(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer) {
  const int result = ::statx(folder, name, flags, mask, buffer);
  buffer->stx_mask &= ~STATX_BTIME;
  return result;
}

int WithoutInode(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer) {
  const int result = ::statx(folder, name, flags, mask, buffer);
  buffer->stx_mask &= ~STATX_INO;
  return result;
}

// Each entry is read itself, a link as the link: its identity as lstat has
// it, whether it is a folder, and its size.
TEST(StampedFileTest, ReadsTheEntryItselfWithoutFollowingALink) {
  TempTree tree;
  tree.File("file", 5);
  tree.Folder("folder");
  tree.Link("folder", "link");
  struct Case {
    const char* name;
    bool folder;
  };
  for (const Case c : {Case{"file", false}, Case{"folder", true}, Case{"link", false}}) {
    SCOPED_TRACE(c.name);
    StampedFile read;
    ASSERT_EQ(ReadStampedFile(AT_FDCWD, tree.Path(c.name).c_str(), read), 0);
    EXPECT_EQ(read.identity, Identity(tree.Path(c.name)));
    EXPECT_EQ(read.folder, c.folder);
    struct stat st {};
    ASSERT_EQ(::lstat(tree.Path(c.name).c_str(), &st), 0);
    EXPECT_EQ(read.stamp.size, static_cast<std::uint64_t>(st.st_size));
  }
  StampedFile missing;
  EXPECT_EQ(ReadStampedFile(AT_FDCWD, tree.Path("missing").c_str(), missing), ENOENT);
}

// A file system that keeps no birth time stamps by the change time; one that
// does not say what must be known gives no stamp at all.
TEST(StampedFileTest, StampsByTheChangeTimeWithoutABirthTime) {
  TempTree tree;
  tree.File("file", 3);
  StampedFile read;
  ASSERT_EQ(ReadStampedFile(AT_FDCWD, tree.Path("file").c_str(), read, WithoutBirthTime), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(tree.Path("file").c_str(), &st), 0);
  EXPECT_EQ(read.stamp.time, FileStamp::Time::kChange);
  EXPECT_EQ(read.stamp.seconds, st.st_ctim.tv_sec);
  EXPECT_EQ(read.stamp.nanoseconds, static_cast<std::uint32_t>(st.st_ctim.tv_nsec));

  StampedFile partial;
  EXPECT_EQ(ReadStampedFile(AT_FDCWD, tree.Path("file").c_str(), partial, WithoutInode), ENODATA);
}

}  // namespace
}  // namespace quillfen
