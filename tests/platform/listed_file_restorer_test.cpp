#include "platform/listed_file_restorer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/listed_file_remover.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::Exists;
using quillfen::testing::Identity;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// Files trashed from a start folder into a home trash of the test's own.
class ListedFileRestorerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    tree_.Folder("start");
    start_ = tree_.Path("start/");
    trash_ = home_.Path("data/Trash/");
  }

  // Writes `relative` below the start folder and trashes it with a remover
  // that is gone by the time the placement is used.
  std::shared_ptr<const TrashPlacement> Trashed(const std::string& relative, const std::string& content) {
    tree_.File("start/" + relative);
    WriteBytes(start_ + relative, content);
    ListedFileRemover remover(start_, Identity(start_));
    const RemovalResult result = remover.Remove(start_ + relative, Identity(start_ + relative), true);
    EXPECT_EQ(result.code, 0) << result.error;
    EXPECT_NE(result.trashed, nullptr);
    return result.trashed;
  }

  TempTree home_;
  TempTree tree_;
  std::string start_;
  std::string trash_;
};

TEST_F(ListedFileRestorerTest, PutsFilesBackWhereTheyWere) {
  const auto top = Trashed("top.obj", "top");
  const auto deep = Trashed("a/b/deep.obj", "deep");
  const auto again = Trashed("a/top.obj", "same name, other folder");
  ASSERT_TRUE(top && deep && again);
  EXPECT_NE(again->trashName, top->trashName);
  fs::create_directories(start_ + "a/b/newer");  // the folder may change inside; it is still the folder

  ListedFileRestorer restorer(start_, Identity(start_));
  for (const auto& [relative, placement] : {std::pair{"top.obj", top}, {"a/b/deep.obj", deep}, {"a/top.obj", again}}) {
    const RemovalResult result = restorer.Restore(start_ + relative, *placement);
    EXPECT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(result.trashed, nullptr);
    EXPECT_EQ(Identity(start_ + relative), placement->file) << relative;
  }
  EXPECT_EQ(ReadBytes(start_ + "top.obj"), "top");
  EXPECT_EQ(ReadBytes(start_ + "a/b/deep.obj"), "deep");
  EXPECT_EQ(ReadBytes(start_ + "a/top.obj"), "same name, other folder");
  EXPECT_TRUE(NamesIn(trash_ + "files").empty());
  EXPECT_TRUE(NamesIn(trash_ + "info").empty());
}

TEST_F(ListedFileRestorerTest, LeavesTheFileInTheTrashAndSaysWhy) {
  struct Case {
    const char* what;
    int code;
    const char* reason;
    std::function<void(const TrashPlacement&)> change;
    bool stillInTrash = true;
  };
  const auto rename = [this](const std::string& from, const std::string& to) {
    fs::rename(start_ + from, start_ + to);
  };
  const Case cases[] = {
      {"its place is taken", EEXIST, "原位置已有同名的項目",
       [this](const TrashPlacement&) { WriteBytes(start_ + "a/x.obj", "newcomer"); }},
      {"its folder is gone", ESTALE, "原本的資料夾已不存在或已變更",
       [this](const TrashPlacement&) { fs::remove_all(start_ + "a"); }},
      {"its folder is another of the same name", ESTALE, "原本的資料夾已不存在或已變更",
       [&](const TrashPlacement&) {
         rename("a", "a-old");
         fs::create_directory(start_ + "a");
       }},
      {"a link to its folder is on the way", ESTALE, "原本的資料夾已不存在或已變更",
       [&](const TrashPlacement&) {
         rename("a", "a-old");
         fs::create_directory_symlink("a-old", start_ + "a");
       }},
      {"the start folder is another", ESTALE, "原本的資料夾已不存在或已變更",
       [this](const TrashPlacement&) {
         fs::rename(start_, tree_.Path("start-old"));
         fs::create_directories(start_ + "a");
       }},
      {"the trash was emptied", ENOENT, "資源回收筒中已沒有這個檔案",
       [this](const TrashPlacement& placement) {
         fs::remove(trash_ + "files/" + placement.trashName);
         fs::remove(trash_ + "info/" + placement.trashName + ".trashinfo");
       },
       false},
      {"another file now has its name in the trash", ENOENT, "資源回收筒中已沒有這個檔案",
       [this](const TrashPlacement& placement) {
         fs::rename(trash_ + "files/" + placement.trashName, tree_.Path("restored-elsewhere"));
         fs::remove(trash_ + "info/" + placement.trashName + ".trashinfo");
         ASSERT_EQ(Trashed("a/x.obj", "another")->trashName, placement.trashName);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tree_.Path("start"));
    fs::remove_all(tree_.Path("start-old"));
    fs::remove_all(trash_);
    tree_.Folder("start");
    const FileIdentity startIdentity = Identity(start_);
    const auto placement = Trashed("a/x.obj", "listed");
    ASSERT_NE(placement, nullptr);
    c.change(*placement);

    ListedFileRestorer restorer(tree_.Path("start/"), startIdentity);
    const RemovalResult result = restorer.Restore(start_ + "a/x.obj", *placement);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.error, "無法復原「" + start_ + "a/x.obj」：" + c.reason);
    const std::string item = trash_ + "files/" + placement->trashName;
    EXPECT_EQ(Exists(item), c.stillInTrash);
    EXPECT_EQ(Exists(trash_ + "info/" + placement->trashName + ".trashinfo"), Exists(item));
    if (c.stillInTrash) {
      EXPECT_EQ(ReadBytes(item), std::string(c.code == ENOENT ? "another" : "listed"));
    }
    if (c.code == EEXIST) {
      EXPECT_EQ(ReadBytes(start_ + "a/x.obj"), "newcomer");
    }
  }
}

TEST_F(ListedFileRestorerTest, RefusesAPathOutsideTheStartFolder) {
  const auto placement = Trashed("x.obj", "listed");
  ASSERT_NE(placement, nullptr);
  ListedFileRestorer restorer(start_, Identity(start_));
  for (const std::string& odd : {tree_.Path("x.obj"), start_ + "../start/x.obj", start_ + "a//x.obj"}) {
    const RemovalResult result = restorer.Restore(odd, *placement);
    EXPECT_EQ(result.code, EINVAL) << odd;
    EXPECT_EQ(result.error, "無法復原「" + odd + "」：路徑不在搜尋的資料夾內");
  }
  EXPECT_TRUE(Exists(trash_ + "files/" + placement->trashName));
  EXPECT_FALSE(Exists(tree_.Path("x.obj")));
}

}  // namespace
}  // namespace quillfen
