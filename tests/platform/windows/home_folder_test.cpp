/*
 * Tests how the home folder and a base folder follow from environment variables, each set through
 * a ScopedVariable for its scope. Results use forward slashes; the home folder ends with one, a
 * base folder does not.
 */
#include "platform/home_folder.h"

#include <gtest/gtest.h>

#include "scoped_variable.h"

namespace quillfen {
namespace {

using testing::ScopedVariable;

TEST(WindowsHomeFolder, IsTheProfileAndBaseFoldersLieInIt) {
  const ScopedVariable profile("USERPROFILE", "C:\\Users\\me");
  EXPECT_FALSE(HomeIsAnotherUsers());
  EXPECT_EQ(HomeFolder(), "C:/Users/me/");
  {
    const ScopedVariable appData("APPDATA", "D:\\Roaming\\");
    EXPECT_EQ(UserBaseFolder("APPDATA", "AppData/Roaming"), "D:/Roaming");
  }
  // Unset or not absolute: the folder under the profile.
  for (const char* value : {static_cast<const char*>(nullptr), "relative\\folder"}) {
    const ScopedVariable appData("APPDATA", value);
    EXPECT_EQ(UserBaseFolder("APPDATA", "AppData/Roaming"), "C:/Users/me/AppData/Roaming");
  }
  EXPECT_TRUE(OwnHomeEnvironment().empty());
}

TEST(WindowsHomeFolder, WithoutAProfileVariableTheSystemsProfileFolder) {
  const ScopedVariable profile("USERPROFILE", nullptr);
  const std::string home = HomeFolder();
  ASSERT_FALSE(home.empty());
  // The path differs between machines, so only its shape is checked: the colon after a drive
  // letter, then the closing slash.
  EXPECT_EQ(home[1], ':') << home;
  EXPECT_TRUE(home.ends_with('/')) << home;
}

}  // namespace
}  // namespace quillfen
