#include "platform/mount_points.h"

#include <gtest/gtest.h>

#include "platform/file_handle.h"
#include "platform/file_identity.h"
#include "platform/trash_directory_paths.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

// A volume is the mount: its serial is the mount's identity, the drive's
// root the mount point over every folder on it (written as Linux writes a
// point, without its '/'), and no mount lies below a folder the walk could
// reach, since a mount point is a reparse point it never enters.
TEST(WindowsMountPoints, AFoldersMountIsItsVolume) {
  const TempTree tree;
  tree.Folder("sub");
  const std::string canonical = CanonicalFolder(tree.Path("sub"));
  ASSERT_FALSE(canonical.empty());
  EXPECT_TRUE(canonical.ends_with("/sub/")) << canonical;
  EXPECT_EQ(canonical.substr(1, 2), ":/") << canonical;
  const std::vector<std::string> over = MountPointsOver(canonical);
  ASSERT_FALSE(over.empty());
  EXPECT_EQ(over.front(), canonical.substr(0, 2));
  EXPECT_EQ(MountPointOf(canonical), over.back());
  EXPECT_TRUE(MountPointsBelow(canonical).empty());
  const FileHandle folder = FileHandle::Open(canonical.c_str());
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(MountIdOf(folder.native()), IdentityOf(folder.native())->device);
  EXPECT_EQ(CanonicalFolder(tree.Path("missing/")), "");
}

// The recycle bin's folders at a volume's top are trashes, under any case,
// and what lies in them is in a trash; a folder named so deeper down is not.
TEST(WindowsTrashPaths, TheBinsFoldersAtAVolumesTopAreTrashes) {
  for (const char* name : {"$Recycle.Bin", "$RECYCLE.BIN", "RECYCLER", "Recycled"}) EXPECT_TRUE(IsTopTrashName(name)) << name;
  for (const char* name : {"$Recycle.Bin2", ".Trash", "Recycle.Bin", ""}) EXPECT_FALSE(IsTopTrashName(name)) << name;
  EXPECT_TRUE(LiesInTrash("C:/$Recycle.Bin/S-1-5-21/x/", "", {"C:"}));
  EXPECT_TRUE(LiesInTrash("c:/$recycle.bin/", "", {"C:"}));
  EXPECT_FALSE(LiesInTrash("C:/src/$Recycle.Bin/", "", {"C:"}));
  EXPECT_FALSE(LiesInTrash("D:/$Recycle.Bin/", "", {"C:"}));
  EXPECT_EQ(HomeTrashFolder(), "");
}

}  // namespace
}  // namespace quillfen
