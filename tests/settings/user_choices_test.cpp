/*
 * Checks how a set of user choices is turned into ini text and back, against real files in a
 * temporary folder. A typical test seeds or saves Setting.ini, loads it through an IniFile, and
 * compares either the loaded fields or the exact bytes on disk. Byte comparisons pin the key order
 * and layout, while field comparisons pin defaults and parsing. The first-run text and its
 * matching field check are the shared baseline, so a changed default has to be changed in both.
 */
#include "settings/user_choices.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace std::string_literals;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

class UserChoicesTest : public ::testing::Test {
 protected:
  // Must stay declared before path_, whose initializer calls folder_.Path(); members are built in
  // declaration order.
  TempTree folder_;
  std::string path_ = folder_.Path("Setting.ini");
};

// The seven mask lines follow the order of the masks array, so *.dsk=0 is masks[5], the one mask
// that starts off. Saves are compared with this text byte for byte, blank line included.
constexpr const char* kFirstRunFile =
    "[SearchType]\n"
    "*.*~=1\n*.il?=1\n*.tds=1\n*.obj=1\n*.bak=1\n*.dsk=0\n*.~*=1\n"
    "SearchSubdir=1\nCustom=0\nCustomType=*.*\n"
    "\n"
    "[Recycle]\n"
    "allowUndo=1\n";

void ExpectFirstRunChoices(const UserChoices& c) {
  EXPECT_EQ(c.masks, (std::array<bool, kBuiltInMasks.size()>{true, true, true, true, true, false, true}));
  EXPECT_TRUE(c.searchSubdir);
  EXPECT_FALSE(c.custom);
  EXPECT_EQ(c.customType, "*.*");
  EXPECT_TRUE(c.allowUndo);
}

// Flips every flag and five of the seven masks away from the defaults, so a value that was not
// really stored shows up as a default on loading. lastFolder, oneFileSystem and idleDays keep
// their defaults here.
UserChoices Unusual() {
  UserChoices c;
  c.masks = {false, true, false, false, true, true, false};
  c.searchSubdir = false;
  c.custom = true;
  c.customType = "  *.b\xa4\x5c;*.\xff\xfe ; ";  // untrimmed, not UTF-8
  c.allowUndo = false;
  return c;
}

// Compares only the choices behind the eleven first-run keys; lastFolder, oneFileSystem and
// idleDays are not looked at, so their tests check them directly.
void ExpectSame(const UserChoices& a, const UserChoices& b) {
  EXPECT_EQ(a.masks, b.masks);
  EXPECT_EQ(a.searchSubdir, b.searchSubdir);
  EXPECT_EQ(a.custom, b.custom);
  EXPECT_EQ(a.customType, b.customType);
  EXPECT_EQ(a.allowUndo, b.allowUndo);
}

TEST_F(UserChoicesTest, MissingFileGivesFirstRunChoices) { ExpectFirstRunChoices(LoadChoices(IniFile(path_))); }

// Junk around a readable entry: the entry counts, everything else is default.
TEST_F(UserChoicesTest, GarbageFileGivesDefaultsAroundReadableLines) {
  // The explicit length 26 and the s suffix keep the embedded zero bytes, which would otherwise
  // end the strings early.
  WriteBytes(path_, std::string("\x01\x02[SearchType\n*.dsk=1\n\xff\x00\xff\n", 26) + std::string(100000, '=') +
                        "\n[SearchType]\0*.dsk=1\n"s);
  UserChoices expected;
  expected.masks[5] = true;
  ExpectSame(LoadChoices(IniFile(path_)), expected);
}

TEST_F(UserChoicesTest, FirstSaveWritesElevenKeysInOrder) {
  IniFile ini(path_);
  SaveChoices(ini, UserChoices{});
  EXPECT_EQ(ReadBytes(path_), kFirstRunFile);
  EXPECT_EQ(NamesIn(folder_.root()), std::set<std::string>{"Setting.ini"});
}

TEST_F(UserChoicesTest, SavedChoicesComeBack) {
  IniFile ini(path_);
  SaveChoices(ini, Unusual());
  ExpectSame(LoadChoices(ini), Unusual());
  // A second save over the first changes the values in place.
  SaveChoices(ini, UserChoices{});
  ExpectFirstRunChoices(LoadChoices(ini));
  EXPECT_EQ(ReadBytes(path_), kFirstRunFile);
}

TEST_F(UserChoicesTest, MissingRecycleSectionLeavesUndoOn) {
  IniFile ini(path_);
  SaveChoices(ini, Unusual());
  std::string text = ReadBytes(path_).value();
  // Erases from the header to the end of the file. The saved allowUndo was false, so the true
  // expected below can only come from the default, while the masks still come from the file.
  text.erase(text.find("[Recycle]"));
  WriteBytes(path_, text);
  const UserChoices loaded = LoadChoices(ini);
  EXPECT_TRUE(loaded.allowUndo);
  EXPECT_EQ(loaded.masks, Unusual().masks);
}

TEST_F(UserChoicesTest, HandEditedFileWithOtherContent) {
  // Section and key names differ in case from the ones a save writes, $1 has to read as a number,
  // and the quotes have to protect the outer spaces of the custom type.
  WriteBytes(path_,
             "; my notes\n"
             "[Window]\n"
             "left=10\n"
             "[SEARCHTYPE]\n"
             "*.DSK = $1\n"
             "customtype = \"  *.x  \"\n"
             "custom = yes\n");
  IniFile ini(path_);
  const UserChoices loaded = LoadChoices(ini);
  EXPECT_TRUE(loaded.masks[5]);
  EXPECT_EQ(loaded.customType, "  *.x  ");
  EXPECT_FALSE(loaded.custom);  // not a number: the default

  SaveChoices(ini, Unusual());
  ExpectSame(LoadChoices(ini), Unusual());
  const std::string after = ReadBytes(path_).value();
  // Only the value is replaced: "*.DSK = $1" becomes "*.DSK = 1", with the key's spelling, its
  // spacing and the unrelated lines above kept.
  EXPECT_TRUE(after.starts_with("; my notes\n[Window]\nleft=10\n[SEARCHTYPE]\n*.DSK = 1\n"));
  EXPECT_EQ(ini.ReadString("Window", "left", ""), "10");
}

TEST_F(UserChoicesTest, LongCustomTypeComesBackCut) {
  IniFile ini(path_);
  UserChoices c;
  c.customType = std::string(3000, 'x');
  SaveChoices(ini, c);
  // 3000 characters go in and the first 2047 come back; the save itself raises no error.
  EXPECT_EQ(LoadChoices(ini).customType, std::string(2047, 'x'));
}

// The folder of the last search goes after the eleven choices, as raw bytes;
// one that could not be read back as it is leaves the kept one.
TEST_F(UserChoicesTest, LastFolderComesBackAsItsBytes) {
  IniFile ini(path_);
  SaveChoices(ini, UserChoices{});
  EXPECT_EQ(ReadBytes(path_), kFirstRunFile);
  EXPECT_EQ(LoadChoices(ini).lastFolder, "");

  const std::string folders[] = {"/home/u/caf\xe9 \xff/", " /lead and trail/ ", "\"/quoted/\""};
  for (const std::string& folder : folders) {
    UserChoices c;
    c.lastFolder = folder;
    SaveChoices(ini, c);
    EXPECT_EQ(LoadChoices(ini).lastFolder, folder);
  }
  const std::string kept = ReadBytes(path_).value();
  const std::string first(kFirstRunFile);
  // The new key joins the end of [SearchType], just before the blank line that find("\n\n")
  // locates. The folder's own quotes are wrapped in a second pair, so stripping one pair on
  // reading gives back the original.
  EXPECT_EQ(kept, first.substr(0, first.find("\n\n")) + "\nLastFolder=\"\"/quoted/\"\"" +
                      first.substr(first.find("\n\n")));
  // Line feed, carriage return, zero byte, and a path of 1 + 2047 + 1 = 2049 bytes: each save
  // passes without an error and leaves the last accepted folder in place.
  for (const std::string& folder : {"/a\nb/"s, "/a\rb/"s, "/a\0b/"s, "/" + std::string(2047, 'x') + "/"}) {
    UserChoices c;
    c.lastFolder = folder;
    SaveChoices(ini, c);
    EXPECT_EQ(ReadBytes(path_), kept);
  }
}

// The one-file-system choice lives in a section of its own after the
// eleven keys, which stay byte for byte as a first run writes them; a file
// without it, an older one, reads as off, and so does a value that is no
// number. Once written, turning it off writes 0 rather than leaving the 1.
TEST_F(UserChoicesTest, OneFileSystemKeepsASectionOfItsOwn) {
  IniFile ini(path_);
  WriteBytes(path_, kFirstRunFile);
  EXPECT_FALSE(LoadChoices(ini).oneFileSystem);
  UserChoices c;
  c.oneFileSystem = true;
  SaveChoices(ini, c);
  const std::string on = std::string(kFirstRunFile) + "\n[Quillfen]\nOneFileSystem=1\n";
  EXPECT_EQ(ReadBytes(path_), on);
  const UserChoices loaded = LoadChoices(ini);
  EXPECT_TRUE(loaded.oneFileSystem);
  ExpectFirstRunChoices(loaded);
  c.oneFileSystem = false;
  SaveChoices(ini, c);
  EXPECT_EQ(ReadBytes(path_), std::string(kFirstRunFile) + "\n[Quillfen]\nOneFileSystem=0\n");
  EXPECT_FALSE(LoadChoices(ini).oneFileSystem);

  // Of the three values only " 0x1" turns the choice on: the leading space is skipped and
  // hexadecimal is accepted. The header and key are again in a different case from the saved ones.
  for (const char* value : {"yes", "", " 0x1"}) {
    WriteBytes(path_, std::string(kFirstRunFile) + "[QUILLFEN]\noneFileSystem=" + value + "\n");
    EXPECT_EQ(LoadChoices(ini).oneFileSystem, std::string_view(value) == " 0x1") << value;
  }
}

// The idle days sit beside it, written once not 0; what is no whole number
// of days in range reads as 0.
TEST_F(UserChoicesTest, IdleDaysKeepTheSameSection) {
  IniFile ini(path_);
  WriteBytes(path_, kFirstRunFile);
  UserChoices c;
  // With idleDays at 0 and no such key in the file yet, the save adds no section at all. Once the
  // key exists, the later save of 0 has to overwrite the 30, or the old limit would return on the
  // next load.
  SaveChoices(ini, c);
  EXPECT_EQ(ReadBytes(path_), kFirstRunFile);
  c.idleDays = 30;
  c.oneFileSystem = true;
  SaveChoices(ini, c);
  EXPECT_EQ(ReadBytes(path_), std::string(kFirstRunFile) + "\n[Quillfen]\nOneFileSystem=1\nIdleDays=30\n");
  const UserChoices loaded = LoadChoices(ini);
  EXPECT_EQ(loaded.idleDays, 30);
  ExpectFirstRunChoices(loaded);
  c.idleDays = 0;
  SaveChoices(ini, c);
  EXPECT_EQ(ReadBytes(path_), std::string(kFirstRunFile) + "\n[Quillfen]\nOneFileSystem=1\nIdleDays=0\n");

  const struct {
    const char* value;
    // 36500 is the largest accepted value; 36501 falls back to 0 rather than being clamped. Outer
    // spaces are tolerated, but trailing text as in 3d rejects the whole value.
    int days;
  } cases[] = {{"7", 7}, {" 365 ", 365}, {"36500", 36500}, {"36501", 0}, {"-3", 0}, {"3d", 0}, {"", 0}, {"x", 0}};
  for (const auto& k : cases) {
    WriteBytes(path_, std::string(kFirstRunFile) + "[Quillfen]\nIdleDays=" + k.value + "\n");
    EXPECT_EQ(LoadChoices(ini).idleDays, k.days) << k.value;
  }
}

TEST_F(UserChoicesTest, FailedSaveRaisesAtTheFirstKey) {
  // The parent folder "gone" does not exist, and a plain path does not make the save create it;
  // the closing check confirms that nothing was left behind.
  IniFile ini(folder_.Path("gone/Setting.ini"));
  try {
    SaveChoices(ini, UserChoices{});
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + folder_.Path("gone/Setting.ini"));
  }
  EXPECT_TRUE(NamesIn(folder_.root()).empty());
}

}  // namespace
}  // namespace quillfen
