#include "platform/listed_file_restorer.h"

#include <windows.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/trash_directory.h"
#include "platform/user_trash.h"
#include "platform/windows/recycle_bin.h"
#include "platform/windows/recycle_listed.h"
#include "recycle_fixture.h"
#include "under_wine.h"

namespace quillfen {
namespace {

class ListedFileRestorerTest : public RecycleFixture {
 protected:
  void SetUp() override {
    RecycleFixture::SetUp();
    MakeFolder("bin");
  }

  // Moves `relative` to where a bin would keep it, "bin/$R<n>", with the
  // bin's record "$I<n>" beside it, and gives the placement a trash pass
  // makes where the system says where its item went.
  std::shared_ptr<TrashPlacement> Stash(std::string_view relative) {
    const bool folder = relative.ends_with('/');
    std::string entry(relative.substr(0, relative.size() - (folder ? 1 : 0)));
    const StampedFile listed = Listed(relative);
    const std::size_t slash = entry.rfind('/');
    const StampedFile parent = Listed(slash == std::string::npos ? "" : entry.substr(0, slash));
    const std::string stored = "$R" + std::to_string(++stashed_);
    EXPECT_TRUE(MoveFileW(SystemPath(Path(entry)).c_str(), SystemPath(Path("bin/" + stored)).c_str()));
    MakeFile("bin/$I" + std::to_string(stashed_), "record");
    std::string bin = Path("bin");
    auto placement =
        std::make_shared<TrashPlacement>(OpenTrashDirectory(bin), stored, listed.identity, parent.identity, folder);
    placement->stamp = listed.stamp;
    return placement;
  }

  RemovalResult Restore(std::string_view relative, const TrashPlacement& placement) {
    ListedFileRestorer restorer(start_, StartIdentity());
    return restorer.Restore(Path(relative), placement);
  }

  int stashed_ = 0;
};

// A file and a folder row come back to their names as the very items that
// left, and the bin's record of each goes with it.
TEST_F(ListedFileRestorerTest, ItemsComeBackWhereTheyWere) {
  MakeFolder("src");
  MakeFile("src/物件.o", "bytes");
  MakeFolder("src/node_modules");
  MakeFile("src/node_modules/a.js");
  const FileIdentity file = Listed("src/物件.o").identity;
  const auto filePlaced = Stash("src/物件.o");
  const auto folderPlaced = Stash("src/node_modules/");

  EXPECT_TRUE(Restore("src/物件.o", *filePlaced).ok());
  EXPECT_TRUE(Restore("src/node_modules/", *folderPlaced).ok());
  EXPECT_EQ(Listed("src/物件.o").identity, file);
  EXPECT_TRUE(Exists("src/node_modules/a.js"));
  EXPECT_FALSE(Exists("bin/$R1"));
  EXPECT_FALSE(Exists("bin/$I1"));
  EXPECT_FALSE(Exists("bin/$I2"));
}

// An item comes back only to a free name, only into the very folder it
// left, and only while what the bin holds is still that item; otherwise it
// stays in the bin with its record.
TEST_F(ListedFileRestorerTest, AnItemStaysInTheBinUnlessEverythingIsAsItWas) {
  MakeFolder("d");
  MakeFile("d/taken.o");
  MakeFile("d/other.o");
  MakeFile("d/gone.o");
  MakeFile("d/unstamped.o");
  const auto taken = Stash("d/taken.o");
  MakeFile("d/taken.o", "a new file under the name");
  const auto other = Stash("d/other.o");
  ASSERT_TRUE(DeleteFileW(SystemPath(Path("bin/" + other->trashName)).c_str()));
  MakeFile("bin/" + other->trashName);  // another item under its name in the bin
  const auto gone = Stash("d/gone.o");
  ASSERT_TRUE(DeleteFileW(SystemPath(Path("bin/" + gone->trashName)).c_str()));
  const auto unstamped = Stash("d/unstamped.o");
  unstamped->stamp.reset();

  struct Case {
    const char* name;
    const TrashPlacement& placement;
    const char* listed;
    RemovalCause cause;
  };
  for (const Case& c : {Case{"name taken", *taken, "d/taken.o", RemovalCause::kPlaceTaken},
                        Case{"another item in the bin", *other, "d/other.o", RemovalCause::kNoLongerInTrash},
                        Case{"gone from the bin", *gone, "d/gone.o", RemovalCause::kNoLongerInTrash},
                        Case{"no stamp", *unstamped, "d/unstamped.o", RemovalCause::kNoLongerInTrash},
                        Case{"outside the start folder", *taken, "../d/taken.o", RemovalCause::kNotInStartFolder}}) {
    EXPECT_EQ(Restore(c.listed, c.placement).error.cause, c.cause) << c.name;
  }
  EXPECT_TRUE(Exists("bin/" + taken->trashName));
  EXPECT_TRUE(Exists("bin/$I1"));
  EXPECT_TRUE(Exists("bin/" + unstamped->trashName));

  // The folder it left replaced by another of the same name.
  ASSERT_TRUE(MoveFileW(SystemPath(Path("d")).c_str(), SystemPath(Path("d-old")).c_str()));
  MakeFolder("d");
  EXPECT_EQ(Restore("d/taken.o", *taken).error.cause, RemovalCause::kOriginalFolderChanged);
  EXPECT_TRUE(Exists("bin/" + taken->trashName));
}

// What a trash pass put in the bin comes back through the shell's Recycle
// Bin folder, which says where each item lies. Wine's does not (it names an
// item, not its place), and Wine's bin cannot restore by the "undelete" verb
// either: under Wine the undo says the system does not support it.
TEST_F(ListedFileRestorerTest, WhatAPassRecycledComesBackFromTheBin) {
  MakeFolder("w");
  MakeFile("w/x.o", "recycled");
  const StampedFile listed = Listed("w/x.o");
  HeldFolders folders;
  const std::string path = Path("w/x.o");
  const RemovalResult recycled = RecycleListed({.startFolder = start_,
                                                .startIdentity = StartIdentity(),
                                                .path = path,
                                                .identity = listed.identity,
                                                .stamp = ListedStamp::Of(listed.stamp)},
                                               folders);
  ASSERT_TRUE(recycled.ok());
  const RemovalResult back = Restore("w/x.o", *recycled.trashed);
  if (testing::UnderWine()) {
    EXPECT_EQ(back.error.cause, RemovalCause::kSystem);
    EXPECT_EQ(back.error.code, ENOTSUP);
    EXPECT_FALSE(Exists("w/x.o"));
    QUILLFEN_SKIP_UNDER_WINE("Wine's Recycle Bin does not say where an item lies, so an undo cannot check it");
  }
  ASSERT_TRUE(back.ok()) << static_cast<int>(back.error.cause) << " " << back.error.code;
  EXPECT_EQ(Listed("w/x.o").identity, listed.identity);
}

}  // namespace
}  // namespace quillfen
