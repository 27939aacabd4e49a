/*
 * Checks where the state folder lies for given environment variables, and that StateLock keeps
 * other holders out for just as long as it lives. The lock is probed through a second handle in
 * this same process, which works because LockFileEx locks belong to the handle, not to the
 * process.
 */
#include "platform/state_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_handle.h"
#include "platform/windows/wide_text.h"
#include "scoped_variable.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::ScopedVariable;
using testing::TempTree;

TEST(WindowsStateFolder, IsQuillfenUnderTheLocalApplicationData) {
  {
    const ScopedVariable local("LOCALAPPDATA", "C:\\Users\\me\\AppData\\Local");
    EXPECT_EQ(StateFolder(), "C:/Users/me/AppData/Local/quillfen");
  }
  // Without the variable, the profile's own folder.
  const ScopedVariable profile("USERPROFILE", "C:\\Users\\me");
  // Unset, because a normal Windows session defines it and the profile would then not be
  // consulted.
  const ScopedVariable local("LOCALAPPDATA", nullptr);
  EXPECT_EQ(StateFolder(), "C:/Users/me/AppData/Local/quillfen");
}

// Whether another holder could lock the state folder's lock file now.
bool OthersCouldLock(const std::string& folder) {
  const FileHandle other = FileHandle::Adopt(
      CreateFileW(SystemPath(folder + "/state.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, 0, nullptr));
  OVERLAPPED whole{};
  // Failing immediately matters: the holder is this same thread, so a waiting call would never
  // return.
  return other.ok() &&
         LockFileEx(other.native(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole);
}

TEST(WindowsStateFolder, TheLockExcludesOthersWhileHeld) {
  const TempTree tree;
  const std::string folder = tree.Path("state");
  EXPECT_FALSE(StateLock(folder).ok());  // no folder, no lock
  tree.Folder("state");
  {
    const StateLock lock(folder);
    ASSERT_TRUE(lock.ok());
    EXPECT_FALSE(OthersCouldLock(folder));
  }
  EXPECT_TRUE(OthersCouldLock(folder));
}

}  // namespace
}  // namespace quillfen
