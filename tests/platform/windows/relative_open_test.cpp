#include "platform/windows/relative_open.h"

#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/windows/wide_text.h"
#include "temp_tree.h"
#include "under_wine.h"

namespace quillfen {
namespace {

using testing::TempTree;

constexpr RelativeOpen kReadFile{.access = GENERIC_READ,
                                 .share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 .disposition = FILE_OPEN,
                                 .options = FILE_NON_DIRECTORY_FILE};

// The handle, not the path, names the folder: a folder renamed after it was
// opened is still the one its children are opened in.
TEST(WindowsRelativeOpen, OpensInTheHeldFolderWhereverItNowIs) {
  const TempTree tree;
  tree.File("\xe8\x88\x8a/\xe6\xaa\x94\xe6\xa1\x88", 7);  // 舊/檔案
  const FileHandle folder = FileHandle::Open(tree.Path("\xe8\x88\x8a").c_str());
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(MoveFileW(SystemPath(tree.Path("\xe8\x88\x8a")).c_str(), SystemPath(tree.Path("new")).c_str()));
  int error = -1;
  const FileHandle file = OpenRelative(folder.native(), "\xe6\xaa\x94\xe6\xa1\x88", kReadFile, &error);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(error, 0);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file.native(), &size));
  EXPECT_EQ(size.QuadPart, 7);
  EXPECT_TRUE(FileHandle::OpenChild(FileHandle::Open(tree.root().c_str()).native(), "new").ok());
}

TEST(WindowsRelativeOpen, RefusesWhatIsNoSingleName) {
  const TempTree tree;
  tree.File("sub/file");
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  for (const char* name : {"sub/file", "sub\\file", ""}) {
    int error = 0;
    EXPECT_FALSE(OpenRelative(folder.native(), name, kReadFile, &error).ok()) << name;
    EXPECT_NE(error, 0) << name;
  }
  int error = 0;
  EXPECT_FALSE(OpenRelative(folder.native(), "none", kReadFile, &error).ok());
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(FileHandle::OpenChild(folder.native(), "none").ok());
  // A file is no folder to open as one.
  EXPECT_FALSE(FileHandle::OpenChild(FileHandle::OpenChild(folder.native(), "sub").native(), "file").ok());
}

// A link to a folder is refused as a folder to open, as O_NOFOLLOW refuses
// one on Linux: nothing is entered through it.
TEST(WindowsRelativeOpen, AFolderLinkIsNoFolderToOpen) {
  QUILLFEN_SKIP_UNDER_WINE(
      "CreateSymbolicLinkW reports success and makes nothing, and a link opened as itself "
      "(FILE_FLAG_OPEN_REPARSE_POINT) opens its target");
  const TempTree tree;
  tree.Folder("target");
  if (!CreateSymbolicLinkW(SystemPath(tree.Path("link")).c_str(), SystemPath(tree.Path("target")).c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    GTEST_SKIP() << "this account may not make symbolic links (no developer mode or privilege)";
  }
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  EXPECT_TRUE(FileHandle::OpenChild(folder.native(), "target").ok());
  errno = 0;
  EXPECT_FALSE(FileHandle::OpenChild(folder.native(), "link").ok());
  EXPECT_EQ(errno, ELOOP);
}

}  // namespace
}  // namespace quillfen
