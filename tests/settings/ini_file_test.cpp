#include "settings/ini_file.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace std::string_literals;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

class IniFileTest : public ::testing::Test {
 protected:
  TempTree folder_;
  std::string path_ = folder_.Path("Setting.ini");
};

std::string WriteErrorText(IniFile& ini) {
  try {
    ini.WriteString("SearchType", "Custom", "1");
  } catch (const IniWriteError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndReadsCreateNothing) {
  const IniFile ini(path_);
  EXPECT_EQ(ini.FileName(), path_);
  EXPECT_EQ(ini.ReadString("SearchType", "CustomType", "*.*"), "*.*");
  EXPECT_TRUE(ini.ReadBool("SearchType", "Custom", true));
  EXPECT_FALSE(ini.ReadBool("SearchType", "Custom", false));
  EXPECT_TRUE(NamesIn(folder_.root()).empty());
}

TEST_F(IniFileTest, ConstructionDoesNotTouchTheDisk) {
  const IniFile ini(folder_.Path("no/such/folder/Setting.ini"));
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
  EXPECT_TRUE(NamesIn(folder_.root()).empty());
}

TEST_F(IniFileTest, RelativePathIsMadeFull) {
  const IniFile ini("Setting.ini");
  EXPECT_EQ(ini.FileName(), (std::filesystem::current_path() / "Setting.ini").string());
}

// Flags are stored as text and read through the 32-bit integer conversion;
// a text that is no such integer gives the default.
TEST_F(IniFileTest, FlagTexts) {
  struct Case {
    std::string text;
    std::optional<bool> value;  // nothing: the default is used
  };
  const Case cases[] = {
      {"0x10", true},       {"$1", true},          {"-1", true},        {"+5", true},
      {"0", false},         {"00", false},         {"0x0", false},      {"2147483647", true},
      {"-2147483648", true}, {"$FFFFFFFF", true},  {" 1", true},        {"2147483648", std::nullopt},
      {"0x", std::nullopt}, {"1 ", std::nullopt},  {"true", std::nullopt}, {"yes", std::nullopt},
      {"", std::nullopt},   {"-", std::nullopt},
  };
  IniFile ini(path_);
  for (const auto& c : cases) {
    ini.WriteString("SearchType", "Custom", c.text);
    for (const bool fallback : {false, true}) {
      EXPECT_EQ(ini.ReadBool("SearchType", "Custom", fallback), c.value.value_or(fallback))
          << "text \"" << c.text << "\", default " << fallback;
    }
  }
}

TEST_F(IniFileTest, FlagsAreWrittenAsOneAndZero) {
  IniFile ini(path_);
  ini.WriteBool("Recycle", "allowUndo", true);
  ini.WriteBool("SearchType", "Custom", false);
  EXPECT_EQ(ReadBytes(path_), "[Recycle]\nallowUndo=1\n\n[SearchType]\nCustom=0\n");
  EXPECT_TRUE(ini.ReadBool("Recycle", "allowUndo", false));
  EXPECT_FALSE(ini.ReadBool("SearchType", "Custom", true));
}

TEST_F(IniFileTest, HandWrittenFlagsWithBlanksAroundTheValue) {
  WriteBytes(path_, "[S]\na =  0x10  \nb=\t0\t\nc = \" 1\"\nd=\"1 \"\n");
  const IniFile ini(path_);
  EXPECT_TRUE(ini.ReadBool("S", "a", false));   // blanks around a value are not part of it
  EXPECT_FALSE(ini.ReadBool("S", "b", true));
  EXPECT_TRUE(ini.ReadBool("S", "c", false));   // inside quotes they are
  EXPECT_FALSE(ini.ReadBool("S", "d", false));
  EXPECT_TRUE(ini.ReadBool("S", "d", true));
}

TEST_F(IniFileTest, TextsAreCutTo2047Bytes) {
  IniFile ini(path_);
  const std::string longText = std::string(2000, 'a') + std::string(1000, 'b');
  ini.WriteString("SearchType", "CustomType", longText);
  EXPECT_EQ(ini.ReadString("SearchType", "CustomType", ""), longText.substr(0, 2047));
  const std::string fits(2047, 'c');
  ini.WriteString("SearchType", "CustomType", fits);
  EXPECT_EQ(ini.ReadString("SearchType", "CustomType", ""), fits);
  EXPECT_EQ(ini.ReadString("SearchType", "Missing", longText), longText.substr(0, 2047));
}

TEST_F(IniFileTest, NamesCompareWithoutCase) {
  WriteBytes(path_, "[searchtype]\nSEARCHSUBDIR = 0\n");
  IniFile ini(path_);
  EXPECT_FALSE(ini.ReadBool("SearchType", "SearchSubdir", true));
  ini.WriteBool("SEARCHTYPE", "searchSubDir", true);
  EXPECT_TRUE(ini.ReadBool("SearchType", "SearchSubdir", false));
  EXPECT_EQ(ReadBytes(path_), "[searchtype]\nSEARCHSUBDIR = 1\n");
}

TEST_F(IniFileTest, WriteKeepsEverythingElse) {
  const std::string before =
      "; written by hand\r\n"
      "\r\n"
      "[Other]\r\n"
      "x = 5\r\n"
      "a line the parser ignores\r\n"
      "[SearchType]\r\n"
      "; the bak files\r\n"
      "*.bak=0\r\n"
      "# trailing comment\r\n";
  WriteBytes(path_, before);
  IniFile ini(path_);
  ini.WriteBool("SearchType", "*.bak", true);
  ini.WriteBool("Recycle", "allowUndo", false);
  std::string expected = before;
  expected.replace(expected.find("*.bak=0"), 7, "*.bak=1");
  expected += "\r\n[Recycle]\r\nallowUndo=0\r\n";
  EXPECT_EQ(ReadBytes(path_), expected);
  EXPECT_EQ(ini.ReadString("Other", "x", ""), "5");
}

TEST_F(IniFileTest, RawBytesRoundTrip) {
  IniFile ini(path_);
  const std::string raw = "\xb3\x5c*.bak;\xff\xfe\x80;  \xe9\x9c\x93 ";
  ini.WriteString("SearchType", "CustomType", raw);
  EXPECT_EQ(ini.ReadString("SearchType", "CustomType", ""), raw);
}

TEST_F(IniFileTest, AValueCannotAddLines) {
  IniFile ini(path_);
  ini.WriteString("SearchType", "CustomType", "*.a\n[Recycle]\r\nallowUndo=0");
  EXPECT_EQ(ini.ReadString("SearchType", "CustomType", ""), "*.a");
  EXPECT_EQ(ini.ReadString("Recycle", "allowUndo", "none"), "none");
}

// Binary junk, NUL bytes, no sections and very long lines: reads give the
// defaults, writes work and keep the junk.
TEST_F(IniFileTest, GarbageFile) {
  std::mt19937 random(12345);
  std::string junk;
  for (int i = 0; i < 200000; ++i) junk.push_back(static_cast<char>(random() & 0xff));
  junk += std::string(1 << 20, '[') + "====" + std::string(1 << 20, ']') + "\n[\n=\n[]\n";
  const std::string withoutNul = [&] {
    std::string s = junk;
    for (char& c : s) c = c == '\0' ? 'n' : c;
    return s;
  }();
  for (const std::string& garbage : {junk, withoutNul}) {
    WriteBytes(path_, garbage);
    IniFile ini(path_);
    EXPECT_EQ(ini.ReadString("SearchType", "CustomType", "*.*"), "*.*");
    EXPECT_TRUE(ini.ReadBool("Recycle", "allowUndo", true));
    EXPECT_FALSE(ini.ReadBool("SearchType", "*.dsk", false));
    ini.WriteString("SearchType", "CustomType", "*.tmp");
    ini.WriteBool("Recycle", "allowUndo", false);
    EXPECT_EQ(ini.ReadString("SearchType", "CustomType", ""), "*.tmp");
    EXPECT_FALSE(ini.ReadBool("Recycle", "allowUndo", true));
    EXPECT_TRUE(ReadBytes(path_).value_or("").starts_with(garbage));
  }
}

TEST_F(IniFileTest, WritesLeaveNoTemporaryFileAndKeepPermissions) {
  IniFile ini(path_);
  ini.WriteBool("S", "a", true);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(path_).permissions(),
            static_cast<std::filesystem::perms>(0666 & ~mask));

  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  for (int i = 0; i < 5; ++i) ini.WriteBool("S", "k" + std::to_string(i), i % 2 == 0);
  EXPECT_EQ(std::filesystem::status(path_).permissions(), static_cast<std::filesystem::perms>(0640));
  EXPECT_EQ(NamesIn(folder_.root()), std::set<std::string>{"Setting.ini"});
}

TEST_F(IniFileTest, WriteGoesThroughASymbolicLink) {
  const std::string real = folder_.Path("real.ini");
  WriteBytes(real, "[S]\nk=0\n");
  std::filesystem::create_symlink("real.ini", path_);
  IniFile ini(path_);
  ini.WriteBool("S", "k", true);
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(ReadBytes(real), "[S]\nk=1\n");
}

TEST_F(IniFileTest, WriteErrorNamesTheFile) {
  // No such folder.
  IniFile missingFolder(folder_.Path("gone/Setting.ini"));
  EXPECT_EQ(WriteErrorText(missingFolder), "Unable to write to " + folder_.Path("gone/Setting.ini"));

  // The folder is a file.
  WriteBytes(folder_.Path("plain"), "x");
  IniFile underFile(folder_.Path("plain/Setting.ini"));
  EXPECT_EQ(WriteErrorText(underFile), "Unable to write to " + folder_.Path("plain/Setting.ini"));

  // A folder in the file's place: reads give defaults, writes fail and leave
  // no temporary file.
  std::filesystem::create_directory(path_);
  IniFile isFolder(path_);
  EXPECT_TRUE(isFolder.ReadBool("SearchType", "Custom", true));
  EXPECT_EQ(WriteErrorText(isFolder), "Unable to write to " + path_);
  EXPECT_EQ(NamesIn(folder_.root()), (std::set<std::string>{"Setting.ini", "plain"}));
}

// Runs `body` without root's power to ignore permissions: in a child process
// as the unprivileged user 65534 when running as root, otherwise in place.
// Returns the body's result, or a negative number if the child failed.
int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int rc = 90;
    if (::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
        ::setresuid(65534, 65534, 65534) == 0) {
      try {
        rc = body();
      } catch (...) {
        rc = 91;
      }
    }
    ::_exit(rc);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status);
}

TEST_F(IniFileTest, ReadOnlyFolderAndFile) {
  const std::string folder = folder_.Path("readonly");
  std::filesystem::create_directory(folder);
  const std::string file = folder + "/Setting.ini";
  const std::string contents = "[SearchType]\nCustom=1\n";
  WriteBytes(file, contents);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const std::string emptyFolder = folder_.Path("readonly-empty");
  std::filesystem::create_directory(emptyFolder);
  ASSERT_EQ(::chmod(emptyFolder.c_str(), 0555), 0);

  const int rc = RunUnprivileged([&] {
    IniFile existing(file);
    if (!existing.ReadBool("SearchType", "Custom", false)) return 1;
    if (WriteErrorText(existing) != "Unable to write to " + file) return 2;
    if (ReadBytes(file) != contents) return 3;
    IniFile fresh(emptyFolder + "/Setting.ini");
    if (WriteErrorText(fresh) != "Unable to write to " + emptyFolder + "/Setting.ini") return 4;
    if (!NamesIn(emptyFolder).empty()) return 5;
    return 0;
  });
  EXPECT_EQ(rc, 0) << "1: read failed, 2: wrong or no error for the read-only file, 3: file changed, "
                      "4: wrong or no error for the read-only folder, 5: file left behind, "
                      "90: could not drop privileges, 91: unexpected exception";
}

}  // namespace
}  // namespace quillfen
