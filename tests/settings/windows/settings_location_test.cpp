#include "settings/settings_location.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/program_path.h"
#include "scoped_variable.h"
#include "settings/ini_file.h"
#include "temp_tree.h"
#include "under_wine.h"

namespace quillfen {
namespace {

using testing::ScopedVariable;
using testing::TempTree;

// A folder no one may write in: under Wine, one of the Linux side's that
// not even root can write (/proc); on Windows the system's own folder,
// which a program that is not elevated cannot write.
std::string UnwritableFolder() { return testing::UnderWine() ? "Z:/proc/" : "C:/Windows/System32/"; }

TEST(WindowsSettingsLocation, BesideAPortableProgramElseInTheRoamingProfile) {
  const ScopedVariable appData("APPDATA", "C:\\Users\\me\\AppData\\Roaming");
  EXPECT_EQ(UserConfigHome(), "C:/Users/me/AppData/Roaming");

  const TempTree tree;
  ASSERT_TRUE(FolderWritable(tree.root()));
  const SettingsLocation portable = ChooseSettingsLocation(tree.root(), FolderWritable(tree.root()), UserConfigHome());
  EXPECT_EQ(portable.path, tree.root() + "Setting.ini");
  EXPECT_TRUE(portable.readFallback.empty());
  // The probe leaves nothing behind.
  EXPECT_TRUE(testing::NamesIn(tree.root()).empty());

  const std::string installed = UnwritableFolder();
  ASSERT_FALSE(FolderWritable(installed)) << installed;
  const SettingsLocation perUser = ChooseSettingsLocation(installed, FolderWritable(installed), UserConfigHome());
  EXPECT_EQ(perUser.path, "C:/Users/me/AppData/Roaming/quillfen/Setting.ini");
  EXPECT_EQ(perUser.readFallback, installed + "Setting.ini");
  EXPECT_TRUE(perUser.makeFolder);
  EXPECT_FALSE(FolderWritable(tree.Path("no such folder")));
}

// This test program's own folder can be written: its settings are beside it.
TEST(WindowsSettingsLocation, ThisProgramKeepsItsSettingsBesideItself) {
  EXPECT_FALSE(ThisProgramInstalled());
  EXPECT_EQ(SettingsFileLocation().path, ProgramFolder() + "Setting.ini");
}

// Written to the roaming profile once, read from beside the program until
// then; the folders on the way are made, Chinese names and all.
TEST(WindowsSettingsLocation, AnInstalledProgramsSettingsAreWrittenInTheProfile) {
  const TempTree tree;
  tree.Folder("program");
  testing::WriteBytes(tree.Path("program/Setting.ini"), "[Option]\r\nSubdirectory=0\r\n");
  const std::string roaming = tree.Path("\xe6\xbc\xab\xe9\x81\x8a");  // 漫遊
  IniFile file(ChooseSettingsLocation(tree.Path("program/"), false, roaming));
  EXPECT_EQ(file.ReadString("Option", "Subdirectory", "1"), "0");
  file.WriteString("Option", "Subdirectory", "1");
  EXPECT_EQ(testing::ReadBytes(roaming + "/quillfen/Setting.ini"), "[Option]\r\nSubdirectory=1\r\n");
  EXPECT_EQ(testing::ReadBytes(tree.Path("program/Setting.ini")), "[Option]\r\nSubdirectory=0\r\n");
  EXPECT_EQ(file.ReadString("Option", "Subdirectory", "0"), "1");
}

}  // namespace
}  // namespace quillfen
