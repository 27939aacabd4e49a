#include "platform/trash_emptying.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/listed_file_remover.h"
#include "platform/trash_directory.h"
#include "removal_errors.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::Exists;
using quillfen::testing::Identity;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;
using Kind = TrashEmptyingOutcome::Kind;

// Items trashed from a start folder into a home trash of the test's own.
class TrashEmptyingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    tree_.Folder("start");
    start_ = tree_.Path("start/");
    trash_ = home_.Path("data/Trash/");
  }

  // Trashes `relative` (a folder row when it ends in '/'), made beforehand.
  std::shared_ptr<const TrashPlacement> Trashed(const std::string& relative, std::uint64_t folderBytes = 0) {
    const bool folder = relative.ends_with('/');
    ListedFileRemover remover(start_, Identity(start_));
    const std::string path = start_ + relative;
    const RemovalResult result =
        remover.Remove(path, Identity(folder ? path.substr(0, path.size() - 1) : path), true,
                       folder ? std::optional<std::uint64_t>(folderBytes) : std::nullopt);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_NE(result.trashed, nullptr);
    return result.trashed;
  }

  std::string Item(const TrashPlacement& placement) const { return trash_ + "files/" + placement.trashName; }
  std::string Info(const TrashPlacement& placement) const {
    return trash_ + "info/" + placement.trashName + ".trashinfo";
  }

  TempTree home_;
  TempTree tree_;
  std::string start_;
  std::string trash_;
};

TEST_F(TrashEmptyingTest, DeletesAFileAndThenItsInfoFile) {
  WriteBytes(tree_.Path("start/x.obj"), "12345");
  const auto placement = Trashed("x.obj");
  ASSERT_TRUE(placement && placement->stamp);
  ASSERT_TRUE(Exists(Info(*placement)));

  const TrashEmptyingOutcome outcome = EmptyTrashedItem(*placement);
  EXPECT_EQ(outcome.kind, Kind::kEmptied);
  EXPECT_EQ(outcome.files, 1u);
  EXPECT_EQ(outcome.bytes, 5u);
  EXPECT_FALSE(Exists(Item(*placement)));
  EXPECT_FALSE(Exists(Info(*placement)));

  // Asked again: nothing of ours is left, and nothing is touched.
  EXPECT_EQ(EmptyTrashedItem(*placement).kind, Kind::kGone);
}

// A folder item goes bottom up with its size line; a link inside leading
// outside is removed as a link, and what it leads to stays.
TEST_F(TrashEmptyingTest, DeletesAFolderItemWithoutFollowingALinkInside) {
  TempTree outside;
  WriteBytes(outside.Path("keep.txt"), "outside");
  tree_.Folder("start/build/deep/er");
  WriteBytes(tree_.Path("start/build/a.o"), "abc");
  WriteBytes(tree_.Path("start/build/deep/er/b.o"), "defg");
  tree_.Link(outside.root(), "start/build/out");
  tree_.Link(outside.Path("keep.txt"), "start/build/deep/file-link");
  const auto placement = Trashed("build/", 7);
  ASSERT_TRUE(placement && placement->stamp);
  ASSERT_NE(ReadBytes(trash_ + "directorysizes").value_or("").find(placement->trashName), std::string::npos);

  const TrashEmptyingOutcome outcome = EmptyTrashedItem(*placement);
  EXPECT_EQ(outcome.kind, Kind::kEmptied);
  EXPECT_EQ(outcome.bytes, 7u);
  EXPECT_FALSE(Exists(Item(*placement)));
  EXPECT_FALSE(Exists(Info(*placement)));
  EXPECT_EQ(ReadBytes(trash_ + "directorysizes").value_or("").find(placement->trashName), std::string::npos);
  EXPECT_EQ(ReadBytes(outside.Path("keep.txt")), "outside");
}

// A stop midway leaves the folder item in the trash with its info file; a
// later emptying finishes it where the item keeps its birth time.
TEST_F(TrashEmptyingTest, AFolderItemStoppedMidwayStaysInTheTrashWithItsInfoFile) {
  tree_.Folder("start/build");
  for (const char* name : {"a.o", "b.o", "c.o"}) WriteBytes(tree_.Path("start/build/") + name, "x");
  const auto placement = Trashed("build/", 3);
  ASSERT_TRUE(placement && placement->stamp);

  const std::atomic<bool> stop{true};
  const TrashEmptyingOutcome stopped = EmptyTrashedItem(*placement, &stop);
  EXPECT_EQ(stopped.kind, Kind::kStopped);
  EXPECT_EQ(stopped.files, 1u);
  EXPECT_TRUE(Exists(Item(*placement)));
  EXPECT_TRUE(Exists(Info(*placement)));

  if (placement->stamp->time != FileStamp::Time::kBirth) {
    // Its change time moved with the files that went: no longer known as ours.
    EXPECT_EQ(EmptyTrashedItem(*placement).kind, Kind::kNotOurs);
    GTEST_SKIP() << "this file system keeps no birth times";
  }
  const TrashEmptyingOutcome finished = EmptyTrashedItem(*placement);
  EXPECT_EQ(finished.kind, Kind::kEmptied);
  EXPECT_EQ(finished.files, 2u);
  EXPECT_FALSE(Exists(Item(*placement)));
  EXPECT_FALSE(Exists(Info(*placement)));
}

// What another program put in the trash under the name our item had, or an
// item that is not the one moved there by its stamp, is never touched.
TEST_F(TrashEmptyingTest, LeavesAnItemThatIsNotTheOneMovedThere) {
  struct Case {
    const char* name;
    const char* entry;
    bool folder;
    bool replace;  // else the same item, with the record's stamp shifted
  };
  for (const Case c : {Case{"a file under our name", "x1", false, true}, Case{"a folder under our name", "f1", true, true},
                       Case{"a file with another stamp", "x2", false, false},
                       Case{"a folder with another stamp", "f2", true, false}}) {
    SCOPED_TRACE(c.name);
    const std::string relative = c.entry;
    if (c.folder) {
      tree_.Folder("start/" + relative);
      WriteBytes(tree_.Path("start/" + relative + "/in.o"), "ours");
    } else {
      WriteBytes(tree_.Path("start/" + relative), "ours");
    }
    auto placement = std::make_shared<TrashPlacement>(*Trashed(relative + (c.folder ? "/" : "")));
    ASSERT_TRUE(placement->stamp);
    const std::string item = Item(*placement);
    const std::string inside = c.folder ? item + "/in.o" : item;
    if (c.replace) {
      fs::remove_all(item);
      if (c.folder) fs::create_directory(item);
      WriteBytes(inside, "theirs");
    } else {
      placement->stamp->nanoseconds = (placement->stamp->nanoseconds + 1) % 1'000'000'000;
      if (placement->stamp->nanoseconds == 0) placement->stamp->seconds += 1;
    }
    const std::string expected = c.replace ? "theirs" : "ours";

    EXPECT_EQ(EmptyTrashedItem(*placement).kind, Kind::kNotOurs);
    EXPECT_EQ(ReadBytes(inside), expected);
    EXPECT_TRUE(Exists(Info(*placement)));
  }
}

}  // namespace
}  // namespace quillfen
