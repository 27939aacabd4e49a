#include "platform/replacing_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::Exists;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(target_, "old"); }

  TempTree tree_;
  const std::string target_ = tree_.Path("record");
  const std::string fresh_ = tree_.Path("record.new");
};

TEST_F(ReplacingFileTest, WrittenPiecesReplaceTheFileWholeAndPrivate) {
  ReplacingFile file;
  ASSERT_EQ(file.Create(fresh_), 0);
  EXPECT_EQ(ReadBytes(target_), "old");  // nothing replaced until the end
  EXPECT_EQ(file.Write("first "), 0);
  EXPECT_EQ(file.Write(""), 0);
  EXPECT_EQ(file.Write("second"), 0);
  ASSERT_EQ(file.Replace(target_), 0);

  EXPECT_EQ(ReadBytes(target_), "first second");
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(NamesIn(tree_.root()), std::set<std::string>{"record"});
}

// The fresh name must be new: a file there, or a link pointing anywhere, is
// never written through.
TEST_F(ReplacingFileTest, ATakenFreshNameIsRefused) {
  WriteBytes(fresh_, "someone's");
  tree_.Link("elsewhere", "link.new");
  for (const std::string& taken : {fresh_, tree_.Path("link.new")}) {
    SCOPED_TRACE(taken);
    ReplacingFile file;
    EXPECT_EQ(file.Create(taken), EEXIST);
  }
  EXPECT_EQ(ReadBytes(fresh_), "someone's");
  EXPECT_FALSE(Exists(tree_.Path("elsewhere")));
  EXPECT_EQ(ReadBytes(target_), "old");
}

// A file that never replaced its target, whether abandoned or refused at the
// rename, leaves the old file as it was and nothing of itself.
TEST_F(ReplacingFileTest, AFileThatDoesNotReplaceLeavesNothing) {
  {
    ReplacingFile file;
    ASSERT_EQ(file.Create(fresh_), 0);
    EXPECT_EQ(file.Write("abandoned"), 0);
  }
  EXPECT_FALSE(Exists(fresh_));
  tree_.Folder("folder/inside");
  {
    ReplacingFile file;
    ASSERT_EQ(file.Create(fresh_), 0);
    EXPECT_EQ(file.Write("refused"), 0);
    EXPECT_EQ(file.Replace(tree_.Path("folder")), EISDIR);
  }
  EXPECT_FALSE(Exists(fresh_));
  EXPECT_TRUE(Exists(tree_.Path("folder/inside")));
  EXPECT_EQ(ReadBytes(target_), "old");
}

TEST_F(ReplacingFileTest, RemovingAFileThatIsNotThereSucceeds) {
  EXPECT_EQ(RemoveFileIfThere(target_), 0);
  EXPECT_FALSE(Exists(target_));
  EXPECT_EQ(RemoveFileIfThere(target_), 0);
  tree_.Folder("folder");
  EXPECT_EQ(RemoveFileIfThere(tree_.Path("folder")), EISDIR);
  EXPECT_TRUE(Exists(tree_.Path("folder")));
}

}  // namespace
}  // namespace quillfen
