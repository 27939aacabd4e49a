#include "core/folder_argument.h"

#include <gtest/gtest.h>

#include <string>

namespace quillfen {
namespace {

struct ArgumentCase {
  const char* argument;
  const char* folder;  // empty: refused
};

// The ways a Windows user names a folder, each to the program's one form,
// from the working folder C:\work\here.
const ArgumentCase kWindowsCases[] = {
    {"C:\\src", "C:/src/"},
    {"C:\\src\\", "C:/src/"},
    {"C:/src", "C:/src/"},
    {"C:/src\\sub//", "C:/src/sub/"},
    {"c:\\Src", "c:/Src/"},  // as typed: the file system compares without case
    {"C:", "C:/"},           // a bare drive is its root
    {"C:\\", "C:/"},
    {"Z:\\tmp\\x", "Z:/tmp/x/"},
    {"src", "C:/work/here/src/"},
    {".\\src\\.", "C:/work/here/src/"},
    {"..\\other", "C:/work/other/"},  // as Win32 reads it: a link cannot lie below
    {"..\\..\\..\\..", "C:/"},        // never above the root
    {"\\top", "C:/top/"},             // the working folder's drive
    {"c:src", "c:/work/here/src/"},   // the working folder of its own drive
    {"D:src", "D:/src/"},             // another drive's working folder is not known
    {"\\\\server\\share\\x", "//server/share/x/"},
    {"\\\\server\\share\\..\\..", "//server/share/"},
    {"\\\\?\\C:\\long\\path", "C:/long/path/"},
    {"\\\\?\\UNC\\server\\share", "//server/share/"},
    {"file:///C:/src/%E4%B8%AD", "C:/src/\xE4\xB8\xAD/"},
    {"file://other/C:/src", ""},
    {"中文\\資料夾", "C:/work/here/中文/資料夾/"},
};

TEST(FolderArgument, WindowsPathsBecomeTheProgramsForm) {
  for (const ArgumentCase& c : kWindowsCases) {
    const FolderArgument named = FolderFromArgument(c.argument, "C:\\work\\here", PathForm::kWindows);
    EXPECT_EQ(named.folder, c.folder) << c.argument;
    EXPECT_EQ(named.problem == FolderArgument::Problem::kNone, *c.folder != '\0') << c.argument;
  }
  // The working folder may come in either form.
  EXPECT_EQ(FolderFromArgument("src", "C:/work", PathForm::kWindows).folder, "C:/work/src/");
}

// On Linux a backslash and a colon are parts of a name like any other.
TEST(FolderArgument, PosixPathsKeepBackslashesAndDrivesAsNames) {
  EXPECT_EQ(FolderFromArgument("C:\\src", "/home/u", PathForm::kPosix).folder, "/home/u/C:\\src/");
  EXPECT_EQ(FolderFromArgument("../x", "/home/u", PathForm::kPosix).folder, "/home/u/../x/");
}

}  // namespace
}  // namespace quillfen
