#include "platform/windows/recycle_listed.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

#include "platform/listed_file_check.h"
#include "platform/trash_directory.h"
#include "platform/windows/recycle_bin.h"
#include "recycle_fixture.h"
#include "under_wine.h"

namespace quillfen {
namespace {

class RecycleListedTest : public RecycleFixture {
 protected:
  RemovalResult Recycle(std::string_view relative, const StampedFile& listed,
                        const std::function<void()>& beforeShell = {}) {
    const std::string path = Path(relative);
    return RecycleListed({.startFolder = start_,
                          .startIdentity = StartIdentity(),
                          .path = path,
                          .identity = listed.identity,
                          .stamp = ListedStamp::Of(listed.stamp)},
                         folders_, beforeShell);
  }

  bool BinLists(std::string_view relative) const {
    const std::optional<std::vector<BinEntry>> entries = RecycleBinEntries();
    if (!entries) return false;
    std::string path = Path(relative);
    if (path.ends_with('/')) path.pop_back();
    return std::any_of(entries->begin(), entries->end(), [&](const BinEntry& entry) {
      return CompareStringOrdinal(SystemPath(entry.original).c_str(), -1, SystemPath(path).c_str(), -1, TRUE) ==
             CSTR_EQUAL;
    });
  }

  HeldFolders folders_;
};

// A file and a folder row with a Chinese name, deep in the tree, go to the
// bin whole; the bin lists each at its place, and the placement holds what
// an undo checks.
TEST_F(RecycleListedTest, ItemsGoToTheBinWithWhatAnUndoChecks) {
  MakeFolder("專案");
  MakeFolder("專案/建置");
  MakeFile("專案/建置/物件.o", "twelve bytes");
  MakeFolder("專案/node_modules");
  MakeFile("專案/node_modules/index.js");
  const StampedFile file = Listed("專案/建置/物件.o");
  const StampedFile folder = Listed("專案/node_modules/");
  const StampedFile parent = Listed("專案/建置");

  const RemovalResult fileResult = Recycle("專案/建置/物件.o", file);
  ASSERT_TRUE(fileResult.ok()) << static_cast<int>(fileResult.error.cause) << " " << fileResult.error.code;
  const RemovalResult folderResult = Recycle("專案/node_modules/", folder);
  ASSERT_TRUE(folderResult.ok()) << static_cast<int>(folderResult.error.cause) << " " << folderResult.error.code;

  EXPECT_FALSE(Exists("專案/建置/物件.o"));
  EXPECT_FALSE(Exists("專案/node_modules"));
  EXPECT_TRUE(BinLists("專案/建置/物件.o"));
  EXPECT_TRUE(BinLists("專案/node_modules/"));
  const TrashPlacement& placed = *fileResult.trashed;
  EXPECT_EQ(placed.file, file.identity);
  EXPECT_EQ(placed.folder, parent.identity);
  EXPECT_FALSE(placed.isFolder);
  ASSERT_TRUE(placed.stamp.has_value());
  EXPECT_EQ(*placed.stamp, file.stamp);  // a creation time and the size: what a later file cannot match
  EXPECT_EQ(placed.stamp->size, 12u);
  ASSERT_NE(placed.directory, nullptr);
  EXPECT_FALSE(placed.directory->path().empty());
  EXPECT_TRUE(folderResult.trashed->isFolder);
}

// A path longer than MAX_PATH reaches the shell without the "\\?\" prefix
// it does not take: the item goes to the bin, or, where the shell cannot
// take so long a path, stays where it is; it is never deleted outright.
TEST_F(RecycleListedTest, ALongPathGoesToTheBinOrStays) {
  std::string folder;
  for (char letter = 'a'; letter < 'g'; ++letter) {
    folder += (folder.empty() ? "" : "/") + std::string(50, letter);
    MakeFolder(folder);
  }
  const std::string relative = folder + "/long.o";
  MakeFile(relative);
  ASSERT_GT(Path(relative).size(), std::size_t{MAX_PATH});
  const StampedFile listed = Listed(relative);
  const RemovalResult result = Recycle(relative, listed);
  if (result.ok()) {
    EXPECT_FALSE(Exists(relative));
    EXPECT_EQ(result.trashed->file, listed.identity);
  } else {
    EXPECT_TRUE(Exists(relative)) << static_cast<int>(result.error.cause);
  }
  if (testing::UnderWine()) {
    EXPECT_TRUE(result.ok()) << "Wine's shell takes long paths";
  }
}

// What is not the listed item, or not reached as the search reached it, is
// left alone: another file under the name, a start folder replaced, a folder
// on the way replaced by a file.
TEST_F(RecycleListedTest, AnythingButTheListedItemIsLeftAlone) {
  MakeFolder("a");
  MakeFile("a/x.o");
  const StampedFile listed = Listed("a/x.o");
  ASSERT_TRUE(DeleteFileW(SystemPath(Path("a/x.o")).c_str()));
  MakeFile("a/x.o");  // another file under the listed name
  EXPECT_EQ(Recycle("a/x.o", listed).error.cause, RemovalCause::kNotListedFile);
  EXPECT_TRUE(Exists("a/x.o"));

  MakeFolder("b");
  MakeFile("b/y.o");
  const StampedFile inB = Listed("b/y.o");
  ASSERT_TRUE(MoveFileW(SystemPath(Path("b")).c_str(), SystemPath(Path("b-moved")).c_str()));
  MakeFile("b");  // a file where the folder was
  EXPECT_EQ(Recycle("b/y.o", inB).error.cause, RemovalCause::kNotListedFile);
  EXPECT_TRUE(Exists("b-moved/y.o"));

  const std::string outside = start_.substr(0, start_.size() - 1) + "-outside/z.o";
  EXPECT_EQ(RecycleListed({.startFolder = start_,
                           .startIdentity = StartIdentity(),
                           .path = outside,
                           .identity = inB.identity,
                           .stamp = {}},
                          folders_)
                .error.cause,
            RemovalCause::kNotInStartFolder);

  EXPECT_EQ(RecycleListed({.startFolder = start_,
                           .startIdentity = {.device = 1, .inode = 2},
                           .path = Path("a/x.o"),
                           .identity = Listed("a/x.o").identity,
                           .stamp = {}},
                          folders_)
                .error.cause,
            RemovalCause::kStartFolderChanged);
  EXPECT_TRUE(Exists("a/x.o"));
}

// A junction or a linked folder on the way is never entered, even where it
// leads to a folder holding an item of the very same identity.
TEST_F(RecycleListedTest, ALinkedFolderOnTheWayIsNotEntered) {
  MakeFolder("real");
  MakeFile("real/x.o");
  const StampedFile listed = Listed("real/x.o");
  ASSERT_TRUE(MoveFileW(SystemPath(Path("real")).c_str(), SystemPath(Path("elsewhere")).c_str()));
  if (!CreateSymbolicLinkW(SystemPath(Path("real")).c_str(), SystemPath(Path("elsewhere")).c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    GTEST_SKIP() << "no folder link can be made here (error " << GetLastError() << ")";
  }
  EXPECT_EQ(Recycle("real/x.o", listed).error.cause, RemovalCause::kNotListedFile);
  EXPECT_TRUE(Exists("elsewhere/x.o"));
}

// While the shell moves the item, the folders from the start folder down to
// the item's own cannot be renamed: the path it was given names the place
// that was checked.
TEST_F(RecycleListedTest, TheFoldersOnThePathCannotMoveWhileTheShellRuns) {
  MakeFolder("p");
  MakeFolder("p/q");
  MakeFile("p/q/x.o");
  const StampedFile listed = Listed("p/q/x.o");
  std::vector<DWORD> refusals;
  const RemovalResult result = Recycle("p/q/x.o", listed, [&] {
    for (const char* folder : {"p/q", "p"}) {
      const BOOL moved =
          MoveFileW(SystemPath(Path(folder)).c_str(), SystemPath(Path(std::string(folder) + "-swapped")).c_str());
      refusals.push_back(moved ? ERROR_SUCCESS : GetLastError());
    }
  });
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(refusals, (std::vector<DWORD>{ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION}));
  EXPECT_TRUE(Exists("p/q"));
  EXPECT_FALSE(Exists("p/q/x.o"));
}

// An item the shell cannot move (here: held open by another program that
// lets no one delete it) is kept where it is and reported, never deleted.
TEST_F(RecycleListedTest, AnItemTheBinDoesNotTakeIsKept) {
  MakeFile("busy.o", "busy");
  const StampedFile listed = Listed("busy.o");
  HANDLE holder = INVALID_HANDLE_VALUE;
  const RemovalResult result = Recycle("busy.o", listed, [&] {
    holder = CreateFileW(SystemPath(Path("busy.o")).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  });
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  CloseHandle(holder);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.trashed, nullptr);
  EXPECT_TRUE(result.error.cause == RemovalCause::kSystem || result.error.cause == RemovalCause::kNoTrash)
      << static_cast<int>(result.error.cause);
  EXPECT_TRUE(Exists("busy.o"));
  EXPECT_EQ(Listed("busy.o").identity, listed.identity);
}

}  // namespace
}  // namespace quillfen
