#include "platform/file_removal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// A "DeletionDate=YYYY-MM-DDThh:mm:ss" line, local time without zone.
bool IsDeletionDateLine(const std::string& info) {
  const std::string key = "\nDeletionDate=";
  const std::size_t at = info.find(key);
  if (at == std::string::npos) return false;
  const std::string value = info.substr(at + key.size(), info.find('\n', at + 1) - at - key.size());
  const std::string shape = "dddd-dd-ddTdd:dd:dd";
  if (value.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool ok = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(value[i])) != 0
                                    : value[i] == shape[i];
    if (!ok) return false;
  }
  return true;
}

// Present in the folder, not following a final symbolic link.
bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

class FileRemovalTest : public ::testing::Test {
 protected:
  TempTree tree_;
};

TEST_F(FileRemovalTest, DeletesAFileOutright) {
  const std::string path = tree_.Path("a.bak");
  WriteBytes(path, "data");
  const RemovalResult result = RemoveFile(path, false);
  EXPECT_EQ(result.code, 0);
  EXPECT_TRUE(result.error.empty());
  EXPECT_FALSE(Exists(path));
}

TEST_F(FileRemovalTest, DeletesANameThatIsNotUtf8) {
  const std::string path = tree_.Path("\xB4\xFA\xFF.obj");
  WriteBytes(path, "data");
  ASSERT_TRUE(Exists(path));
  EXPECT_EQ(RemoveFile(path, false).code, 0);
  EXPECT_FALSE(Exists(path));
}

TEST_F(FileRemovalTest, AMissingFileFailsWithItsNameAndTheReason) {
  for (const bool recycle : {false, true}) {
    const std::string path = tree_.Path("gone.bak");
    const RemovalResult result = RemoveFile(path, recycle);
    EXPECT_EQ(result.code, ENOENT) << recycle;
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(std::strerror(ENOENT)), std::string::npos) << result.error;
  }
}

TEST_F(FileRemovalTest, RefusesFolders) {
  // An empty folder too: it would be the easy one to remove by mistake.
  const std::string empty = tree_.Path("empty.bak");
  const std::string full = tree_.Path("full.bak");
  ASSERT_EQ(::mkdir(empty.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(full.c_str(), 0755), 0);
  WriteBytes(full + "/inside", "x");
  for (const bool recycle : {false, true}) {
    for (const std::string& path : {empty, full}) {
      const RemovalResult result = RemoveFile(path, recycle);
      EXPECT_NE(result.code, 0) << path << " " << recycle;
      EXPECT_NE(result.error.find(path), std::string::npos);
      EXPECT_TRUE(fs::is_directory(path));
    }
  }
  EXPECT_TRUE(Exists(full + "/inside"));
}

TEST_F(FileRemovalTest, DeletesASymlinkNotItsTarget) {
  const std::string target = tree_.Path("target");
  const std::string link = tree_.Path("link.bak");
  const std::string dirLink = tree_.Path("dirlink.bak");
  const std::string dangling = tree_.Path("dangling.bak");
  WriteBytes(target, "keep");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(tree_.root().c_str(), dirLink.c_str()), 0);
  ASSERT_EQ(::symlink(tree_.Path("nowhere").c_str(), dangling.c_str()), 0);
  for (const std::string& path : {link, dirLink, dangling}) {
    EXPECT_EQ(RemoveFile(path, false).code, 0) << path;
    EXPECT_FALSE(Exists(path)) << path;
  }
  EXPECT_EQ(ReadBytes(target), "keep");
}

TEST_F(FileRemovalTest, RefusesAPathWithANulInside) {
  const std::string file = tree_.Path("a");
  WriteBytes(file, "keep");
  const std::string path = file + std::string("\0/b.bak", 7);
  for (const bool recycle : {false, true}) {
    EXPECT_EQ(RemoveFile(path, recycle).code, EINVAL);
    EXPECT_TRUE(Exists(file));
  }
  EXPECT_NE(RemoveFile("", false).code, 0);
}

// The trash lives under a temporary data home for this process: GIO reads the
// variables once, so they are set before the first move to the trash.
class TrashTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = std::make_unique<TempTree>();
    // HOME too: GIO picks the home trash by the device of the home folder.
    ::setenv("HOME", tree_->root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", tree_->Path("data").c_str(), 1);
    trash_ = tree_->Path("data/Trash");
  }
  static void TearDownTestSuite() { tree_.reset(); }

  void SetUp() override {
    work_ = tree_->Path("work" + std::to_string(++counter_));
    fs::create_directories(work_);
  }

  static std::string Escaped(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
      const auto u = static_cast<unsigned char>(c);
      if (std::isalnum(u) != 0 && u < 0x80) {
        out += c;
      } else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
        out += c;
      } else {
        out += '%';
        out += hex[u >> 4];
        out += hex[u & 15];
      }
    }
    return out;
  }

  static std::unique_ptr<TempTree> tree_;
  static std::string trash_;
  static int counter_;
  std::string work_;
};

std::unique_ptr<TempTree> TrashTest::tree_;
std::string TrashTest::trash_;
int TrashTest::counter_ = 0;

TEST_F(TrashTest, MovesFilesToTheTrashWithTheirInfo) {
  const std::string content("junk \x00\xFF bytes\n", 14);
  for (const std::string name : {"plain.bak", "\xFF\xFE odd%.obj"}) {
    const std::string path = work_ + "/" + name;
    WriteBytes(path, content);
    const RemovalResult result = RemoveFile(path, true);
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ReadBytes(trash_ + "/files/" + name), content) << name;

    const std::optional<std::string> info = ReadBytes(trash_ + "/info/" + name + ".trashinfo");
    ASSERT_TRUE(info.has_value()) << name;
    EXPECT_EQ(info->rfind("[Trash Info]\n", 0), 0u) << *info;
    EXPECT_NE(info->find("\nPath=" + Escaped(path) + "\n"), std::string::npos) << *info;
    EXPECT_TRUE(IsDeletionDateLine(*info)) << *info;
  }
}

TEST_F(TrashTest, TrashesASymlinkItselfAndRefusesAFolder) {
  const std::string target = work_ + "/target";
  const std::string link = work_ + "/link.bak";
  const std::string folder = work_ + "/folder.bak";
  WriteBytes(target, "keep");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

  EXPECT_EQ(RemoveFile(link, true).code, 0);
  EXPECT_FALSE(Exists(link));
  EXPECT_EQ(ReadBytes(target), "keep");
  EXPECT_TRUE(fs::is_symlink(trash_ + "/files/link.bak"));

  EXPECT_NE(RemoveFile(folder, true).code, 0);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(Exists(trash_ + "/files/folder.bak"));
}

TEST_F(TrashTest, AFileThatCannotGoToTheTrashIsKept) {
  // Make the trash impossible to create: a plain file where its folder belongs.
  ASSERT_EQ(RemoveFile(work_ + "/missing", true).code, ENOENT);
  const std::string saved = tree_->Path("data/Trash.saved");
  fs::create_directories(trash_);
  fs::rename(trash_, saved);
  WriteBytes(trash_, "not a folder");

  const std::string path = work_ + "/stuck.bak";
  WriteBytes(path, "still here");
  const RemovalResult result = RemoveFile(path, true);

  fs::remove(trash_);
  fs::rename(saved, trash_);
  EXPECT_NE(result.code, 0);
  EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
  EXPECT_EQ(ReadBytes(path), "still here");
}

}  // namespace
}  // namespace quillfen
