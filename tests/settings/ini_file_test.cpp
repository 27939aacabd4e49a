#include "settings/ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "settings/file_age.h"
#include "settings/unprivileged.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace std::string_literals;
using quillfen::testing::MakeOld;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::RunUnprivileged;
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
  const IniFile ini(std::string("Setting.ini"));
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
      {"0x10", true},        {"$1", true},         {"-1", true},           {"+5", true},
      {"0", false},          {"00", false},        {"0x0", false},         {"2147483647", true},
      {"-2147483648", true}, {"$FFFFFFFF", true},  {" 1", true},           {"2147483648", std::nullopt},
      {"0x", std::nullopt},  {"1 ", std::nullopt}, {"true", std::nullopt}, {"yes", std::nullopt},
      {"", std::nullopt},    {"-", std::nullopt},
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
  EXPECT_TRUE(ini.ReadBool("S", "a", false));  // blanks around a value are not part of it
  EXPECT_FALSE(ini.ReadBool("S", "b", true));
  EXPECT_TRUE(ini.ReadBool("S", "c", false));  // inside quotes they are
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

// Binary junk, NUL bytes, no sections and very long lines, within the size
// bound: reads give the defaults, writes work and keep the junk.
TEST_F(IniFileTest, GarbageFile) {
  std::mt19937 random(12345);
  std::string junk;
  for (int i = 0; i < 200000; ++i) junk.push_back(static_cast<char>(random() & 0xff));
  junk += std::string(20000, '[') + "====" + std::string(20000, ']') + "\n[\n=\n[]\n";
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
  EXPECT_EQ(std::filesystem::status(path_).permissions(), static_cast<std::filesystem::perms>(0666 & ~mask));

  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  for (int i = 0; i < 5; ++i) ini.WriteBool("S", "k" + std::to_string(i), i % 2 == 0);
  EXPECT_EQ(std::filesystem::status(path_).permissions(), static_cast<std::filesystem::perms>(0640));
  EXPECT_EQ(NamesIn(folder_.root()), std::set<std::string>{"Setting.ini"});
}

// A link, or a chain of them, keeps pointing where it did: its target is
// replaced from a temporary file in the target's own folder. A link that
// cannot be resolved fails the write and stays a link.
TEST_F(IniFileTest, WriteGoesThroughASymbolicLink) {
  folder_.Folder("real");
  const std::string real = folder_.Path("real/real.ini");
  WriteBytes(real, "; mine\n[S]\nk=0\n");
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  folder_.Link("real/real.ini", "hop.ini");
  std::filesystem::create_symlink("hop.ini", path_);
  IniFile ini(path_);
  ini.WriteBool("S", "k", true);
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.Path("hop.ini")));
  EXPECT_EQ(ReadBytes(real), "; mine\n[S]\nk=1\n");
  EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms(0600));
  EXPECT_EQ(NamesIn(folder_.Path("real")), std::set<std::string>{"real.ini"});

  // A dangling link, directly or through another, names where its target is
  // to be made: the target is created there and the links stay.
  for (const std::string& dangling : {std::string("made/new.ini"), folder_.Path("made/abs.ini")}) {
    SCOPED_TRACE(dangling);
    folder_.Folder("made");
    const std::string link = folder_.Path("dangling.ini");
    const std::string target = dangling.front() == '/' ? dangling : folder_.Path(dangling);
    std::filesystem::remove(link);
    std::filesystem::remove(folder_.Path("via.ini"));
    std::filesystem::create_symlink(dangling, folder_.Path("via.ini"));
    std::filesystem::create_symlink("via.ini", link);
    ASSERT_FALSE(std::filesystem::exists(target));
    IniFile made(link);
    made.WriteBool("S", "k", true);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_.Path("via.ini")));
    EXPECT_EQ(ReadBytes(target), "[S]\nk=1\n");
    std::filesystem::remove(target);
  }

  const std::string loop = folder_.Path("loop.ini");
  folder_.Link("loop.ini", "loop.ini");
  IniFile looped(loop);
  EXPECT_EQ(WriteErrorText(looped), "Unable to write to " + loop);
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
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

// Several values in one write: one replace, a single new file state.
TEST_F(IniFileTest, WriteValuesSetsAllAtOnce) {
  WriteBytes(path_, "; keep\n[B]\ny=old\n");
  IniFile ini(path_);
  const IniValue values[] = {{.section = "A", .key = "x", .value = "1"},
                             {.section = "B", .key = "y", .value = "2"},
                             {.section = "A", .key = "z", .value = " 3 "}};
  ini.WriteValues(values);
  EXPECT_EQ(ReadBytes(path_), "; keep\n[B]\ny=2\n\n[A]\nx=1\nz=\" 3 \"\n");
  const IniSnapshot read = ini.Read();
  EXPECT_EQ(read.ReadString("a", "X", ""), "1");
  EXPECT_EQ(read.ReadString("A", "z", ""), " 3 ");
  EXPECT_EQ(NamesIn(folder_.root()), std::set<std::string>{"Setting.ini"});
}

// Temporary files of killed writes go at the next write once a minute old;
// files that only look alike, a young one and one a live writer holds stay.
TEST_F(IniFileTest, WriteRemovesLeftoverTemporaryFiles) {
  const std::set<std::string> leftovers = {".Setting.ini.0123abcd.tmp", ".Setting.ini.ffffffff.tmp"};
  const std::set<std::string> others = {
      ".Setting.ini.0123ABCD.tmp", ".Setting.ini.0123abc.tmp", ".Setting.ini.tmp",
      ".Other.ini.0123abcd.tmp",   "Setting.ini.0123abcd.tmp", ".Setting.ini.0123abcd.tmp~",
      ".Setting.ini.9999aaaa.tmp",  // held by a live writer below
      ".Setting.ini.1111aaaa.tmp",  // a folder
      ".Setting.ini.2222aaaa.tmp",  // a link to a file outside
      ".Setting.ini.3333aaaa.tmp",  // younger than a minute: a writer may not have locked it yet
  };
  for (const auto& name : leftovers) WriteBytes(folder_.Path(name), "[S]\nhalf");
  for (const auto& name : leftovers) MakeOld(folder_.Path(name));
  for (const auto& name : others) {
    if (name == ".Setting.ini.1111aaaa.tmp") {
      folder_.Folder(name);
    } else if (name == ".Setting.ini.2222aaaa.tmp") {
      folder_.Link("/etc/hostname", name);
    } else {
      WriteBytes(folder_.Path(name), "x");
      if (name != ".Setting.ini.3333aaaa.tmp") MakeOld(folder_.Path(name));
    }
  }
  const int held = ::open(folder_.Path(".Setting.ini.9999aaaa.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  IniFile ini(path_);
  ini.WriteBool("S", "k", true);
  ::close(held);
  std::set<std::string> expected = others;
  expected.insert("Setting.ini");
  EXPECT_EQ(NamesIn(folder_.root()), expected);
}

// An installed program reads the file beside it until its own first save,
// which starts from that file and goes to the per-user place, making its
// folders; the file beside the program is never changed.
TEST_F(IniFileTest, FallbackIsReadUntilTheFirstWrite) {
  const std::string beside = folder_.Path("program/Setting.ini");
  const std::string own = folder_.Path("config/a/quillfen/Setting.ini");
  folder_.Folder("program");
  const std::string original = "; from the program folder\n[S]\nk=1\nother=x\n";
  WriteBytes(beside, original);
  SettingsLocation location(own);
  location.readFallback = beside;
  location.makeFolder = true;
  IniFile ini(location);
  EXPECT_EQ(ini.FileName(), own);
  EXPECT_EQ(ini.ReadString("S", "k", ""), "1");

  ini.WriteString("S", "k", "2");
  EXPECT_EQ(ReadBytes(own), "; from the program folder\n[S]\nk=2\nother=x\n");
  EXPECT_EQ(ReadBytes(beside), original);
  for (const char* folder : {"config/a", "config/a/quillfen"}) {
    EXPECT_EQ(std::filesystem::status(folder_.Path(folder)).permissions(), std::filesystem::perms::owner_all) << folder;
  }
  // From now on the file of its own is read, and written from itself.
  WriteBytes(beside, "[S]\nk=9\n");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "2");
  ini.WriteString("S", "j", "3");
  EXPECT_EQ(ReadBytes(own), "; from the program folder\n[S]\nk=2\nother=x\nj=3\n");
}

TEST_F(IniFileTest, FolderIsMadeOnlyWhenAsked) {
  IniFile plain(folder_.Path("a/b/Setting.ini"));
  EXPECT_EQ(WriteErrorText(plain), "Unable to write to " + folder_.Path("a/b/Setting.ini"));
  EXPECT_TRUE(NamesIn(folder_.root()).empty());

  // A file where a folder must go: the error names the file to write.
  WriteBytes(folder_.Path("a"), "x");
  SettingsLocation location(folder_.Path("a/b/Setting.ini"));
  location.makeFolder = true;
  IniFile blocked(location);
  EXPECT_EQ(WriteErrorText(blocked), "Unable to write to " + folder_.Path("a/b/Setting.ini"));
}

// A file longer than the bound: only the whole lines of its first part are
// read, and a write leaves every byte of it and raises the usual error, also
// through a symbolic link. A write that would make the file longer than the
// bound is refused the same way.
TEST_F(IniFileTest, LongFileIsReadInPartAndNeverCut) {
  std::string text = "; mine\n[S]\nk=1\n";
  while (text.size() < 3 * IniFile::kMaxFileBytes) text += "line " + std::to_string(text.size()) + "\n";
  text += "[S]\nlate=1\n";
  folder_.Folder("elsewhere");
  const std::string target = folder_.Path("elsewhere/real.ini");
  const std::string link = folder_.Path("Link.ini");
  folder_.Link("elsewhere/real.ini", "Link.ini");
  for (const std::string& path : {path_, link}) {
    WriteBytes(path == link ? target : path, text);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", ""), "1") << path;
    EXPECT_EQ(ini.ReadString("S", "late", "unseen"), "unseen") << path;
    EXPECT_EQ(WriteErrorText(ini), "Unable to write to " + path) << path;
    EXPECT_EQ(ReadBytes(path), text) << path;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(NamesIn(folder_.Path("elsewhere")), std::set<std::string>{"real.ini"});

  // Exactly at the bound the file is still edited; values that would take
  // it past the bound are not written.
  const std::string full = "[T]\nx=" + std::string(IniFile::kMaxFileBytes - 7, 'f') + "\n";
  ASSERT_EQ(full.size(), IniFile::kMaxFileBytes);
  WriteBytes(path_, full);
  IniFile ini(path_);
  ini.WriteString("T", "x", "v");
  EXPECT_EQ(ReadBytes(path_), "[T]\nx=v\n");
  EXPECT_THROW(ini.WriteString("T", "x", std::string(IniFile::kMaxFileBytes, 'h')), IniWriteError);
  EXPECT_EQ(ReadBytes(path_), "[T]\nx=v\n");
}

// Two programs saving at the same time: every save succeeds, and what is
// left is one of their files, with no temporary file beside it.
TEST_F(IniFileTest, ConcurrentSavesNeverFail) {
  WriteBytes(path_, "; shared\n");
  constexpr int kSaves = 300;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      int failures = 0;
      IniFile ini(path_);
      const std::string value(child == 0 ? 3000 : 5, 'a' + child);
      for (int i = 0; i < kSaves; ++i) {
        try {
          ini.WriteString("S", "k", value);
        } catch (const IniWriteError&) {
          ++failures;
        }
      }
      ::_exit(failures > 0 ? 1 : 0);
    }
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  const auto file = ReadBytes(path_);
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(*file == "; shared\n\n[S]\nk=" + std::string(3000, 'a') + "\n" || *file == "; shared\n\n[S]\nk=bbbbb\n")
      << file->substr(0, 200);
  EXPECT_EQ(NamesIn(folder_.root()), std::set<std::string>{"Setting.ini"});
}

}  // namespace
}  // namespace quillfen
