/*
 * Runs RemoveFile on real files in temporary folders and checks the returned code, the error text
 * and what is left on disk. Each test runs twice, with recycle() true for the trash and false for
 * deletion. SetUp points HOME and XDG_DATA_HOME into home_ before any removal, so a recycled file
 * lands where the test can look for it.
 */
#include "platform/file_removal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// Uses lstat, so a link counts by itself, even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Removal by path alone, for callers that hold no search identity.
class FileRemovalTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
  }
  bool recycle() const { return GetParam(); }

  TempTree home_;
  TempTree tree_;
};

TEST_P(FileRemovalTest, RemovesAFileOrALinkItself) {
  const std::string file = tree_.Path("a.bak");
  const std::string link = tree_.Path("link.bak");
  WriteBytes(file, "data");
  tree_.Link(file, "link.bak");
  // The link goes first, while its target still exists, so a removal that followed the link would
  // show as a missing a.bak.
  EXPECT_EQ(RemoveFile(link, recycle()).code, 0);
  EXPECT_FALSE(Exists(link));
  EXPECT_EQ(ReadBytes(file), "data");
  EXPECT_EQ(RemoveFile(file, recycle()).code, 0);
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(fs::exists(home_.Path("data/Trash/files/a.bak")), recycle());
}

TEST_P(FileRemovalTest, RefusesFoldersAndMissingFiles) {
  tree_.File("full.bak/inside");
  tree_.Folder("empty.bak");
  for (const char* name : {"full.bak", "empty.bak"}) {
    const RemovalResult result = RemoveFile(tree_.Path(name), recycle());
    EXPECT_EQ(result.code, EISDIR) << name;
    EXPECT_NE(result.error.find("這是資料夾，不是檔案"), std::string::npos) << result.error;
    EXPECT_TRUE(fs::is_directory(tree_.Path(name)));
  }
  EXPECT_TRUE(Exists(tree_.Path("full.bak/inside")));
  const RemovalResult missing = RemoveFile(tree_.Path("gone.bak"), recycle());
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_NE(missing.error.find(tree_.Path("gone.bak")), std::string::npos);
  EXPECT_NE(missing.error.find("找不到檔案"), std::string::npos) << missing.error;
  // The explicit length 3 keeps the NUL, giving "a", NUL, "/b". As a C string that path would end
  // at "a", a different name, so EINVAL is expected.
  EXPECT_EQ(RemoveFile(tree_.Path("a") + std::string("\0/b", 3), recycle()).code, EINVAL);
  EXPECT_NE(RemoveFile("", recycle()).code, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FileRemovalTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Recycle") : std::string("Delete"); });

}  // namespace
}  // namespace quillfen
