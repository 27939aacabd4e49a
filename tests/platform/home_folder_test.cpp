#include "platform/home_folder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scoped_variable.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::ScopedVariable;
using quillfen::testing::TempTree;

std::string RootHome() { return ::getpwuid(0)->pw_dir; }

// Root with another user's HOME, their folders in every variable and no
// session bus named, as sudo without -H leaves it.
class OwnHomeEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    tree_.Folder("their-home/.config");
    tree_.Folder("their-runtime");
    for (const char* folder : {"their-home", "their-runtime"}) {
      ASSERT_EQ(::chown(tree_.Path(folder).c_str(), 65534, 65534), 0);
    }
  }
  std::string Theirs(const std::string& relative) const { return tree_.Path("their-home" + relative); }

  TempTree tree_;
};

TEST_F(OwnHomeEnvironmentTest, EveryVariableNamingTheirFoldersIsRootsOwnOrGone) {
  ScopedVariable home("HOME", Theirs(""));
  ScopedVariable config("XDG_CONFIG_HOME", Theirs("/.config"));
  ScopedVariable data("XDG_DATA_HOME", Theirs("/.local/share"));
  ScopedVariable state("XDG_STATE_HOME", Theirs("/.local/state"));
  ScopedVariable cache("XDG_CACHE_HOME", Theirs("/.cache"));
  ScopedVariable runtime("XDG_RUNTIME_DIR", tree_.Path("their-runtime"));
  ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  const std::vector<EnvironmentChange> changes = OwnHomeEnvironment();

  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), (EnvironmentChange{.name = "HOME", .value = RootHome()}));
  const auto find = [&](const std::string& name) {
    return std::find_if(changes.begin(), changes.end(), [&](const EnvironmentChange& c) { return c.name == name; });
  };
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    ASSERT_NE(find(variable), changes.end()) << variable;
    EXPECT_EQ(find(variable)->value, std::nullopt) << variable;
  }
  // Their runtime folder is not root's: root's own where there is one, else none.
  ASSERT_NE(find("XDG_RUNTIME_DIR"), changes.end());
  struct stat st {};
  const bool rootsRuntime = ::stat("/run/user/0", &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0;
  EXPECT_EQ(find("XDG_RUNTIME_DIR")->value, rootsRuntime ? std::optional<std::string>("/run/user/0") : std::nullopt);
  // No bus of its own launched: root's own is named.
  ASSERT_NE(find("DBUS_SESSION_BUS_ADDRESS"), changes.end());
  EXPECT_EQ(find("DBUS_SESSION_BUS_ADDRESS")->value, "unix:path=/run/user/0/bus");

  // Once made, nothing of theirs is named, and the home is root's own.
  ApplyEnvironment(changes);
  EXPECT_EQ(std::getenv("HOME"), RootHome());
  EXPECT_FALSE(HomeIsAnotherUsers());
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
    EXPECT_EQ(std::getenv(variable), nullptr) << variable;
  }
  EXPECT_TRUE(OwnHomeEnvironment().empty());
}

TEST_F(OwnHomeEnvironmentTest, RootsOwnHomeAndANamedBusAreLeftAlone) {
  const std::string own = tree_.Path("own-home");
  tree_.Folder("own-home");
  ScopedVariable home("HOME", own);
  ScopedVariable config("XDG_CONFIG_HOME", own + "/.config");
  EXPECT_TRUE(OwnHomeEnvironment().empty());

  // With their HOME but a bus named, the bus stays.
  ScopedVariable theirs("HOME", Theirs(""));
  ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere/bus");
  for (const EnvironmentChange& change : OwnHomeEnvironment()) EXPECT_NE(change.name, "DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace quillfen
