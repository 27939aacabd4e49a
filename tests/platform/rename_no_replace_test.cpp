#include "platform/rename_no_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// A renameat2 that fails with `kAnswer`, as a kernel or a file system
// without the call answers.
template <int kAnswer>
int RefusingRenameat2(int, const char*, int, const char*, unsigned int) {
  errno = kAnswer;
  return -1;
}

// Renames with renameat2 answering the parameter (0: the system's own call).
class RenameNoReplaceTest : public ::testing::TestWithParam<int> {
 protected:
  int Rename(const char* from, const char* to) const {
    const Renameat2Call call = GetParam() == EINVAL   ? RefusingRenameat2<EINVAL>
                               : GetParam() == ENOSYS ? RefusingRenameat2<ENOSYS>
                                                      : nullptr;
    // Both names are relative to this one handle; O_PATH is enough for a folder that only serves
    // as the starting point of a lookup.
    const int folder = ::open(tree_.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int result = RenameNoReplace(folder, from, folder, to, call);
    ::close(folder);
    return result;
  }

  TempTree tree_;
};

TEST_P(RenameNoReplaceTest, RenamesOntoAFreeName) {
  WriteBytes(tree_.Path("from"), "moved");
  EXPECT_EQ(Rename("from", "to"), 0);
  EXPECT_FALSE(std::filesystem::exists(tree_.Path("from")));
  EXPECT_EQ(ReadBytes(tree_.Path("to")), "moved");
  // A missing source is reported as ENOENT in the fallback too.
  EXPECT_EQ(Rename("missing", "other"), ENOENT);
}

TEST_P(RenameNoReplaceTest, NeverReplacesATakenName) {
  WriteBytes(tree_.Path("from"), "moved");
  WriteBytes(tree_.Path("file"), "kept");
  // A check that follows links would take this name for free, though the link itself occupies it
  // and a plain rename would replace it.
  tree_.Link("nowhere", "dangling");
  tree_.Link("file", "link");
  for (const char* taken : {"file", "dangling", "link"}) {
    EXPECT_EQ(Rename("from", taken), EEXIST) << taken;
  }
  EXPECT_EQ(ReadBytes(tree_.Path("from")), "moved");
  EXPECT_EQ(ReadBytes(tree_.Path("file")), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(tree_.Path("dangling")));
  EXPECT_EQ(std::filesystem::read_symlink(tree_.Path("link")), "file");
}

INSTANTIATE_TEST_SUITE_P(Renameat2, RenameNoReplaceTest, ::testing::Values(0, EINVAL, ENOSYS), [](const auto& info) {
  return std::string(info.param == 0        ? "Supported"
                     : info.param == EINVAL ? "NoFlagOnThisFileSystem"
                                            : "NotInThisKernel");
});

// Any other error is the answer: nothing is tried in its place.
TEST(RenameNoReplaceErrorTest, OtherErrorsAreReturnedAsTheyAre) {
  TempTree tree;
  WriteBytes(tree.Path("from"), "stays");
  const int folder = ::open(tree.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // The fallback would have succeeded here, so "from" staying put shows that it was not tried.
  EXPECT_EQ(RenameNoReplace(folder, "from", folder, "to", RefusingRenameat2<EACCES>), EACCES);
  ::close(folder);
  EXPECT_EQ(ReadBytes(tree.Path("from")), "stays");
  EXPECT_FALSE(std::filesystem::exists(tree.Path("to")));
}

}  // namespace
}  // namespace quillfen
