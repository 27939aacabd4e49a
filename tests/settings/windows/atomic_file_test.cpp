/*
 * Runs the atomic replace and the leftover sweep against real files in a fresh temporary tree,
 * judging them by the bytes read back and the exact set of names left in the folder. Listing names
 * catches a stray temporary file, which checking the target's content alone would miss. The sweep
 * test ages its files first, then takes a writer's handle on one, and only then calls the sweep.
 */
#include "settings/atomic_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_handle.h"
#include "platform/windows/wide_text.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::NamesIn;
using testing::ReadBytes;
using testing::TempTree;
using testing::WriteBytes;

const std::string kFolder = "\xe8\xa8\xad\xe5\xae\x9a";  // 設定

TEST(WindowsAtomicFile, ReplacesWholeAndLeavesNoTemporary) {
  const TempTree tree;
  tree.Folder(kFolder);
  const std::string path = tree.Path(kFolder + "/Setting.ini");
  ASSERT_TRUE(ReplaceFileAtomically(path, "[a]\r\nk=1\r\n"));
  EXPECT_EQ(ReadBytes(path), "[a]\r\nk=1\r\n");
  // The second text is 5 bytes against the first's 10, so a write that did not truncate would
  // leave the k=1 line behind.
  ASSERT_TRUE(ReplaceFileAtomically(path, "[a]\r\n"));
  EXPECT_EQ(ReadBytes(path), "[a]\r\n");
  EXPECT_EQ(NamesIn(tree.Path(kFolder)), std::set<std::string>{"Setting.ini"});
  // No folder to write in: a failure, and nothing made.
  EXPECT_FALSE(ReplaceFileAtomically(tree.Path("none/Setting.ini"), "x"));
}

TEST(WindowsAtomicFile, AReadOnlyFileOrAFolderInItsPlaceIsLeftAlone) {
  const TempTree tree;
  const std::string path = tree.Path("Setting.ini");
  WriteBytes(path, "kept");
  // TempTree's destructor sets attributes back to normal, so this file does not block the cleanup.
  ASSERT_TRUE(SetFileAttributesW(SystemPath(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(ReplaceFileAtomically(path, "new"));
  EXPECT_EQ(ReadBytes(path), "kept");
  tree.Folder("folder.ini");
  EXPECT_FALSE(ReplaceFileAtomically(tree.Path("folder.ini"), "new"));
  EXPECT_EQ(NamesIn(tree.root()), (std::set<std::string>{"Setting.ini", "folder.ini"}));
}

// Sets the file's last write time `seconds` back.
void Age(const std::string& path, long long seconds) {
  const FileHandle file = FileHandle::Adopt(CreateFileW(SystemPath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                        nullptr, OPEN_EXISTING, 0, nullptr));
  // A fatal assertion here returns from Age alone; the calling test records the failure but runs
  // on.
  ASSERT_TRUE(file.ok());
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks{.u = {.LowPart = now.dwLowDateTime, .HighPart = now.dwHighDateTime}};
  // File times count 100 ns ticks, so 120 seconds is 1,200,000,000; the 64-bit value carries the
  // borrow between the two halves.
  ticks.QuadPart -= static_cast<unsigned long long>(seconds) * 10'000'000ULL;
  const FILETIME then{.dwLowDateTime = ticks.u.LowPart, .dwHighDateTime = ticks.u.HighPart};
  ASSERT_TRUE(SetFileTime(file.native(), nullptr, nullptr, &then));
}

TEST(WindowsAtomicFile, LeftoversGoOnlyWhenOldAndNoWriterHoldsThem) {
  const TempTree tree;
  const std::string old = tree.Path(".Setting.ini.0123abcd.tmp");
  const std::string young = tree.Path(".Setting.ini.4567abcd.tmp");
  const std::string held = tree.Path(".Setting.ini.89abcdef.tmp");
  const std::string other = tree.Path(".Other.ini.0123abcd.tmp");
  // The g is no hex digit, so this name breaks the temporaries' pattern in one character.
  const std::string unlike = tree.Path(".Setting.ini.0123abcg.tmp");
  for (const std::string& path : {old, young, held, other, unlike}) WriteBytes(path, "half");
  // All but young are aged, so held, other and unlike each have just one reason to be spared: the
  // open handle, another target's name, the malformed suffix.
  for (const std::string& path : {old, held, other, unlike}) Age(path, 120);
  // A writer's hold, as ReplaceFileAtomically takes it.
  const FileHandle writer = FileHandle::Adopt(CreateFileW(SystemPath(held).c_str(), GENERIC_WRITE | DELETE,
                                                          FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                                          OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer.ok());
  RemoveLeftoverTemporaries(tree.Path("Setting.ini"));
  EXPECT_EQ(NamesIn(tree.root()), (std::set<std::string>{".Setting.ini.4567abcd.tmp", ".Setting.ini.89abcdef.tmp",
                                                         ".Other.ini.0123abcd.tmp", ".Setting.ini.0123abcg.tmp"}));
}

}  // namespace
}  // namespace quillfen
