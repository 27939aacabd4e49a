#include "settings/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/home_folder.h"
#include "platform/trash_directory_paths.h"
#include "settings/unprivileged.h"
#include "settings/user_choices.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::kUnprivilegedId;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::RunUnprivileged;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// Portable means a writable folder outside /usr; everything else is
// installed and keeps its file per user, root's copy under /usr included.
TEST(ChooseSettingsLocationTest, BesideAPortableCopyElsePerUser) {
  struct Case {
    const char* folder;
    bool writable;  // as root finds /usr/bin, or a user a folder of their own
    bool installed;
    const char* configHome;
    std::string path;
    std::string readFallback;
    bool readOnly;
  };
  const Case cases[] = {
      {"/opt/q/", true, false, "/home/u/.config", "/opt/q/Setting.ini", "", false},
      {"/home/u/bin/", true, false, "/home/u/.config", "/home/u/bin/Setting.ini", "", false},
      {"/usr/bin/", false, true, "/home/u/.config", "/home/u/.config/quillfen/Setting.ini", "/usr/bin/Setting.ini", false},
      {"/usr/bin/", true, true, "/root/.config", "/root/.config/quillfen/Setting.ini", "/usr/bin/Setting.ini", false},
      {"/usr/local/bin/", true, true, "/root/.config/", "/root/.config/quillfen/Setting.ini", "/usr/local/bin/Setting.ini",
       false},
      {"/opt/q/", false, true, "/cfg/", "/cfg/quillfen/Setting.ini", "/opt/q/Setting.ini", false},
      {"/usrlocal/", true, false, "/cfg", "/usrlocal/Setting.ini", "", false},  // not under /usr/
      // With no home to go to, the file beside the program is only read.
      {"/usr/bin/", true, true, "", "/usr/bin/Setting.ini", "", true},
      {"/opt/q/", false, true, "", "/opt/q/Setting.ini", "", true},
      {"/opt/q/", true, false, "", "/opt/q/Setting.ini", "", false},
  };
  for (const auto& c : cases) {
    const SettingsLocation location = ChooseSettingsLocation(c.folder, c.writable, c.configHome);
    EXPECT_EQ(InstalledProgram(c.folder, c.writable), c.installed) << c.folder << " " << c.writable;
    EXPECT_EQ(location.path, c.path) << c.folder << " " << c.writable << " " << c.configHome;
    EXPECT_EQ(location.readFallback, c.readFallback) << c.folder << " " << c.writable;
    EXPECT_EQ(location.makeFolder, !c.readFallback.empty()) << c.folder << " " << c.writable;
    EXPECT_EQ(location.readOnly, c.readOnly) << c.folder << " " << c.writable;
  }
}

// A read-only location reads the file beside the program and never writes it.
TEST(ChooseSettingsLocationTest, ReadOnlyLocationNeverWrites) {
  TempTree root;
  const std::string beside = root.Path("Setting.ini");
  const std::string original = "[SearchType]\n*.dsk=1\n";
  WriteBytes(beside, original);
  SettingsLocation location(beside);
  location.readOnly = true;
  IniFile ini(location);
  UserChoices choices = LoadChoices(ini);
  EXPECT_TRUE(choices.masks[5]);
  choices.allowUndo = false;
  EXPECT_THROW(SaveChoices(ini, choices), IniWriteError);
  EXPECT_EQ(ReadBytes(beside), original);
  EXPECT_EQ(NamesIn(root.root()), std::set<std::string>{"Setting.ini"});
}

// Sets an environment variable for the test's lifetime, then puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, value, 1);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserConfigHomeTest, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* config;
    const char* home;
    std::string expected;
  };
  const std::string ownHome = std::filesystem::path(::getpwuid(::geteuid())->pw_dir).string();
  const Case cases[] = {
      {"/xdg/config", "/home/u", "/xdg/config"},
      {nullptr, "/home/u", "/home/u/.config"},
      {"", "/home/u/", "/home/u/.config"},
      {"relative/config", "/home/u", "/home/u/.config"},  // not absolute: ignored
      {nullptr, nullptr, ownHome + (ownHome.ends_with('/') ? "" : "/") + ".config"},
      {nullptr, "", ownHome + (ownHome.ends_with('/') ? "" : "/") + ".config"},
  };
  for (const auto& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserConfigHome(), c.expected)
        << (c.config ? c.config : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}

// Root with another user's HOME (sudo -E, su without "-") keeps its
// settings, its state and its trash in its own home: nothing it makes may
// land in that user's home, where it would lock the user out. The XDG
// variables, which then name the user's folders, are not read either. A
// HOME that root owns, or that does not exist, is used as it is.
TEST(UserConfigHomeTest, RootWithAnotherUsersHomeStaysInItsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  TempTree tree;
  const std::string theirs = tree.Path("their-home");
  std::filesystem::create_directories(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  const std::string rootHome = std::filesystem::path(::getpwuid(0)->pw_dir).string();
  const std::string own = rootHome.ends_with('/') ? rootHome : rootHome + "/";
  ScopedEnv home("HOME", theirs.c_str());
  ScopedEnv config("XDG_CONFIG_HOME", (theirs + "/.config").c_str());
  ScopedEnv data("XDG_DATA_HOME", (theirs + "/.local/share").c_str());
  ScopedEnv state("XDG_STATE_HOME", (theirs + "/.local/state").c_str());
  EXPECT_TRUE(HomeIsAnotherUsers());
  struct Case {
    const char* what;
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"home", HomeFolder(), own},
      {"settings", ChooseSettingsLocation("/usr/bin/", false, UserConfigHome()).path, own + ".config/quillfen/Setting.ini"},
      {"trash", HomeTrashFolder(), own + ".local/share/Trash"},
      {"state", UserBaseFolder("XDG_STATE_HOME", ".local/state"), own + ".local/state"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.path, c.expected) << c.what;
    EXPECT_FALSE(c.path.starts_with(theirs)) << c.what;
  }

  // Root's own HOME, wherever it is, is used with its variables.
  ASSERT_EQ(::chown(theirs.c_str(), 0, 0), 0);
  EXPECT_FALSE(HomeIsAnotherUsers());
  EXPECT_EQ(HomeFolder(), theirs + "/");
  EXPECT_EQ(UserConfigHome(), theirs + "/.config");
  EXPECT_EQ(HomeTrashFolder(), theirs + "/.local/share/Trash");
}

TEST(SettingsFileLocationTest, BesideThisWritableProgram) {
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  ASSERT_TRUE(FolderWritable(exe.parent_path().string() + "/"));
  ASSERT_FALSE(exe.string().starts_with("/usr/"));
  EXPECT_FALSE(ThisProgramInstalled());
  EXPECT_EQ(SettingsFileLocation().path, (exe.parent_path() / "Setting.ini").string());
}

UserChoices Changed() {
  UserChoices c;
  c.masks[0] = false;
  c.custom = true;
  c.customType = "*.log";
  c.allowUndo = false;
  return c;
}

// An installed program in a folder the user cannot write: its choices go to
// the per-user file, with no error; the file beside it is read until then
// and never changed.
TEST(SettingsFileLocationTest, ReadOnlyProgramFolderUsesThePerUserFile) {
  TempTree root;
  root.Folder("program");
  const std::string program = root.Path("program/");
  const std::string beside = program + "Setting.ini";
  const std::string original = "; shipped\n[SearchType]\n*.dsk=1\n";
  WriteBytes(beside, original);
  ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
  root.Folder("home");
  ASSERT_EQ(::chown(root.Path("home").c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  const std::string perUser = root.Path("home/config/quillfen/Setting.ini");

  const int rc = RunUnprivileged([&] {
    ScopedEnv config("XDG_CONFIG_HOME", root.Path("home/config").c_str());
    const SettingsLocation location = ChooseSettingsLocation(program, FolderWritable(program), UserConfigHome());
    if (location.path != perUser) return 1;
    IniFile ini(location);
    UserChoices choices = LoadChoices(ini);
    if (!choices.masks[5]) return 2;  // read from beside the program
    choices.customType = "*.log";
    choices.allowUndo = false;
    SaveChoices(ini, choices);  // throws on failure
    const UserChoices back = LoadChoices(IniFile(location));
    if (back.customType != "*.log" || back.allowUndo || !back.masks[5]) return 3;
    return 0;
  });
  EXPECT_EQ(rc, 0) << "1: not the per-user file, 2: the file beside the program was not read, "
                      "3: the choices did not come back, 91: the save raised an error";
  EXPECT_EQ(ReadBytes(beside), original);
  const auto saved = ReadBytes(perUser);
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->starts_with(original));  // the first save started from the shipped file
  EXPECT_EQ(NamesIn(program), std::set<std::string>{"Setting.ini"});
}

// Two portable copies in folders of their own keep separate settings beside
// themselves, and nothing goes to the per-user folder.
TEST(SettingsFileLocationTest, PortableCopiesKeepTheirOwnFiles) {
  TempTree root;
  for (const char* folder : {"one", "two", "home"}) {
    root.Folder(folder);
    ASSERT_EQ(::chown(root.Path(folder).c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  }
  const int rc = RunUnprivileged([&] {
    ScopedEnv config("XDG_CONFIG_HOME", root.Path("home").c_str());
    for (const char* folder : {"one/", "two/"}) {
      const std::string program = root.Path(folder);
      const SettingsLocation location = ChooseSettingsLocation(program, FolderWritable(program), UserConfigHome());
      if (location.path != program + "Setting.ini") return 1;
      IniFile ini(location);
      SaveChoices(ini, std::string(folder) == "one/" ? Changed() : UserChoices{});
    }
    IniFile one(root.Path("one/Setting.ini"));
    IniFile two(root.Path("two/Setting.ini"));
    if (LoadChoices(one).customType != "*.log" || LoadChoices(two).customType != "*.*") return 2;
    return 0;
  });
  EXPECT_EQ(rc, 0) << "1: not beside the program, 2: the copies share their settings, 91: a save failed";
  EXPECT_TRUE(NamesIn(root.Path("home")).empty());
}

}  // namespace
}  // namespace quillfen
