#include "platform/listed_file_restorer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/listed_file_remover.h"
#include "platform/remover_seams.h"
#include "platform/restorer_seams.h"
#include "platform/stamped_file.h"
#include "removal_errors.h"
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

// statx calls that stand for what cannot be made on purpose: a file system
// without birth times, and a later file that got the trashed file's inode
// number (and so its device and inode) but was born or changed at another time.
int WithoutBirthTime(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer) {
  const int result = ::statx(folder, name, flags, mask & ~STATX_BTIME, buffer);
  buffer->stx_mask &= ~STATX_BTIME;  // the kernel may give more than was asked
  return result;
}

int BornLater(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer) {
  const int result = ::statx(folder, name, flags, mask, buffer);
  buffer->stx_btime.tv_sec += 1;
  return result;
}

int ChangedLaterWithoutBirthTime(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer) {
  const int result = WithoutBirthTime(folder, name, flags, mask, buffer);
  buffer->stx_ctime.tv_sec += 1;
  return result;
}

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
  // `statx`: the call that stamps the trashed item.
  std::shared_ptr<const TrashPlacement> Trashed(const std::string& relative, const std::string& content,
                                                StatxCall statx = nullptr) {
    tree_.File("start/" + relative);
    WriteBytes(start_ + relative, content);
    ListedFileRemover remover(start_, Identity(start_), {.statx = statx});
    const RemovalResult result = remover.Remove(start_ + relative, Identity(start_ + relative), true);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_NE(result.trashed, nullptr);
    return result.trashed;
  }

  // An undo of `listed` refused as "no longer in the trash": nothing at the
  // listed path, the item (holding `bytes`) and its info file left in the trash.
  void ExpectLeftInTrash(const RemovalResult& result, const std::string& listed, const TrashPlacement& placement,
                         const std::string& bytes) {
    EXPECT_EQ(result.error, testing::Failure(RemovalAction::kRestore, listed, RemovalCause::kNoLongerInTrash));
    EXPECT_FALSE(Exists(listed));
    EXPECT_EQ(ReadBytes(trash_ + "files/" + placement.trashName), bytes);
    EXPECT_TRUE(Exists(trash_ + "info/" + placement.trashName + ".trashinfo"));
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
    EXPECT_TRUE(result.ok()) << result.error;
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
    RemovalCause cause;
    std::function<void(const TrashPlacement&)> change;
    const char* leftInTrash = "listed";  // the item's bytes afterwards; null when it is gone
  };
  const auto rename = [this](const std::string& from, const std::string& to) {
    fs::rename(start_ + from, start_ + to);
  };
  const Case cases[] = {
      {"its place is taken", RemovalCause::kPlaceTaken,
       [this](const TrashPlacement&) { WriteBytes(start_ + "a/x.obj", "newcomer"); }},
      {"its folder is gone", RemovalCause::kOriginalFolderChanged,
       [this](const TrashPlacement&) { fs::remove_all(start_ + "a"); }},
      {"its folder is another of the same name", RemovalCause::kOriginalFolderChanged,
       [&](const TrashPlacement&) {
         rename("a", "a-old");
         fs::create_directory(start_ + "a");
       }},
      {"a link to its folder is on the way", RemovalCause::kOriginalFolderChanged,
       [&](const TrashPlacement&) {
         rename("a", "a-old");
         fs::create_directory_symlink("a-old", start_ + "a");
       }},
      {"the start folder is another", RemovalCause::kOriginalFolderChanged,
       [this](const TrashPlacement&) {
         fs::rename(start_, tree_.Path("start-old"));
         fs::create_directories(start_ + "a");
       }},
      {"the trash was emptied", RemovalCause::kNoLongerInTrash,
       [this](const TrashPlacement& placement) {
         fs::remove(trash_ + "files/" + placement.trashName);
         fs::remove(trash_ + "info/" + placement.trashName + ".trashinfo");
       },
       nullptr},
      {"another file now has its name in the trash", RemovalCause::kNoLongerInTrash,
       [this](const TrashPlacement& placement) {
         fs::rename(trash_ + "files/" + placement.trashName, tree_.Path("restored-elsewhere"));
         fs::remove(trash_ + "info/" + placement.trashName + ".trashinfo");
         ASSERT_EQ(Trashed("a/x.obj", "another")->trashName, placement.trashName);
       },
       "another"},
      // Its device and inode are still those moved in; only the size tells.
      {"the item was cut short in the trash", RemovalCause::kNoLongerInTrash,
       [this](const TrashPlacement& placement) { fs::resize_file(trash_ + "files/" + placement.trashName, 3); }, "lis"},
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
    EXPECT_EQ(result.error, testing::Failure(RemovalAction::kRestore, start_ + "a/x.obj", c.cause));
    const std::string item = trash_ + "files/" + placement->trashName;
    EXPECT_EQ(Exists(item), c.leftInTrash != nullptr);
    EXPECT_EQ(Exists(trash_ + "info/" + placement->trashName + ".trashinfo"), Exists(item));
    if (c.leftInTrash != nullptr) {
      EXPECT_EQ(ReadBytes(item), c.leftInTrash);
    }
    if (c.cause == RemovalCause::kPlaceTaken) {
      EXPECT_EQ(ReadBytes(start_ + "a/x.obj"), "newcomer");
    }
  }
}

// The real attack: our item leaves the trash behind the program's back, and
// a new file put there under its name gets its inode number, as ext4 gives a
// freed number out again at once.
// The folder moved out of the searched folder at the seam of an undo's
// second file (just before its item moves out of the trash): that file is
// the one that may still arrive there; every later one stays in the trash.
int g_stamped = 0;
std::function<void()> g_atSecondStamp;

int StampThenGate(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer) {
  if (++g_stamped == 2 && g_atSecondStamp) g_atSecondStamp();
  return ::statx(folder, name, flags, mask, buffer);
}

TEST_F(ListedFileRestorerTest, AFolderMovedOutMidwayGetsNothingMoreBack) {
  for (const char* moves : {"d", "p"}) {
    SCOPED_TRACE(moves);
    fs::remove_all(tree_.Path("moved"));
    const std::string way = std::string(moves) == "d" ? "d" : "p/d";
    std::vector<std::string> listed;
    std::vector<std::shared_ptr<const TrashPlacement>> placements;
    for (int i = 0; i < 5; ++i) {
      listed.push_back(start_ + way + "/f" + std::to_string(i));
      placements.push_back(Trashed(way + "/f" + std::to_string(i), "x"));
    }
    g_stamped = 0;
    g_atSecondStamp = [&] { fs::rename(start_ + moves, tree_.Path("moved")); };
    ListedFileRestorer restorer(start_, Identity(start_), {.statx = StampThenGate});
    std::size_t back = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const RemovalResult result = restorer.Restore(listed[i], *placements[i]);
      if (result.ok()) {
        ++back;
      } else {
        EXPECT_EQ(result.error,
                  testing::Failure(RemovalAction::kRestore, listed[i], RemovalCause::kOriginalFolderChanged));
      }
    }
    g_atSecondStamp = nullptr;
    EXPECT_EQ(back, 2u);  // the first, and the one between the check and the move
    const std::string movedFolder = std::string(moves) == "d" ? tree_.Path("moved") : tree_.Path("moved/d");
    EXPECT_EQ(NamesIn(movedFolder).size(), 2u);  // the two, moved along with their folder
    EXPECT_EQ(NamesIn(trash_ + "files").size(), 3u);
    fs::remove_all(trash_);
  }
}

TEST_F(ListedFileRestorerTest, AReusedInodeInTheTrashIsNotPutBack) {
  const auto placement = Trashed("a/x.obj", "listed");
  ASSERT_TRUE(placement && placement->stamp);
  const std::string item = trash_ + "files/" + placement->trashName;
  fs::remove(item);
  WriteBytes(item, "a later file");
  if (Identity(item) != placement->file) GTEST_SKIP() << "this file system gave the later file another inode number";

  const RemovalResult result = ListedFileRestorer(start_, Identity(start_)).Restore(start_ + "a/x.obj", *placement);
  ExpectLeftInTrash(result, start_ + "a/x.obj", *placement, "a later file");
}

// An item whose device, inode and size match the one moved in comes back only
// if its birth time, or where the file system keeps none its change time as
// read just after the move, matches too; a placement without a stamp never does.
TEST_F(ListedFileRestorerTest, TheItemMustKeepItsStamp) {
  struct Case {
    const char* what;
    StatxCall whenTrashed;  // stamps the item just after the move
    StatxCall whenRestored;
    bool back;
    bool needsBirthTime = false;
    bool dropStamp = false;
  };
  const Case cases[] = {
      {"the same birth time", nullptr, nullptr, true, true},
      {"the same change time, read after the move", WithoutBirthTime, WithoutBirthTime, true},
      {"another birth time", nullptr, BornLater, false, true},
      {"another change time", WithoutBirthTime, ChangedLaterWithoutBirthTime, false},
      {"a birth time where a change time was recorded", WithoutBirthTime, nullptr, false, true},
      {"no stamp recorded", nullptr, nullptr, false, false, true},
  };
  StampedFile probe;
  tree_.File("probe");
  ASSERT_EQ(ReadStampedFile(AT_FDCWD, tree_.Path("probe").c_str(), probe), 0);
  const bool births = probe.stamp.time == FileStamp::Time::kBirth;
  for (const Case& c : cases) {
    if (c.needsBirthTime && !births) continue;
    SCOPED_TRACE(c.what);
    fs::remove_all(tree_.Path("start"));
    fs::remove_all(trash_);
    tree_.Folder("start");
    auto placement = Trashed("a/x.obj", "listed", c.whenTrashed);
    ASSERT_TRUE(placement && placement->stamp);
    EXPECT_EQ(placement->stamp->time,
              c.whenTrashed == nullptr && births ? FileStamp::Time::kBirth : FileStamp::Time::kChange);
    EXPECT_EQ(placement->stamp->size, 6u);
    if (c.dropStamp) {
      auto unstamped = std::make_shared<TrashPlacement>(*placement);
      unstamped->stamp.reset();
      placement = unstamped;
    }

    const RemovalResult result =
        ListedFileRestorer(start_, Identity(start_), {.statx = c.whenRestored}).Restore(start_ + "a/x.obj", *placement);
    const std::string item = trash_ + "files/" + placement->trashName;
    if (c.back) {
      EXPECT_TRUE(result.ok()) << result.error;
      EXPECT_EQ(ReadBytes(start_ + "a/x.obj"), "listed");
      EXPECT_FALSE(Exists(item));
    } else {
      ExpectLeftInTrash(result, start_ + "a/x.obj", *placement, "listed");
    }
  }
}

TEST_F(ListedFileRestorerTest, RefusesAPathOutsideTheStartFolder) {
  const auto placement = Trashed("x.obj", "listed");
  ASSERT_NE(placement, nullptr);
  ListedFileRestorer restorer(start_, Identity(start_));
  for (const std::string& odd : {tree_.Path("x.obj"), start_ + "../start/x.obj", start_ + "a//x.obj"}) {
    const RemovalResult result = restorer.Restore(odd, *placement);
    EXPECT_EQ(result.error, testing::Failure(RemovalAction::kRestore, odd, RemovalCause::kNotInStartFolder));
  }
  EXPECT_TRUE(Exists(trash_ + "files/" + placement->trashName));
  EXPECT_FALSE(Exists(tree_.Path("x.obj")));
}

}  // namespace
}  // namespace quillfen
