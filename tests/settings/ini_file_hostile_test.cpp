// Setting.ini files that users, crashes and other programs leave behind:
// each must load; one within the bound must save and converge, and one past
// it must be left exactly as it is, with the usual error.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "settings/user_choices.h"
#include "temp_tree.h"
#ifdef _WIN32
#include "platform/file_handle.h"
#include "platform/windows/wide_text.h"
#endif

namespace quillfen {
namespace {

using namespace std::string_literals;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

// 64 bits wide, since 8 * kGiB is 2^33 and would not fit the 32-bit long of Windows.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// `start` followed by a hole up to `size` bytes.
void WriteSparse(const std::string& path, const std::string& start, std::uint64_t size) {
  WriteBytes(path, start);
#ifdef _WIN32
  const FileHandle file = FileHandle::Adopt(
      CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file.ok());
  DWORD returned = 0;
  // Must come before the end is moved, so that the added gigabytes need no disk space. The result
  // is ignored: a volume without sparse files can still make the file, only at its full size.
  DeviceIoControl(file.native(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);  // where it can be
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  ASSERT_TRUE(SetFilePointerEx(file.native(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.native()));
#else
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
#endif
}

// Adds whole lines until `bytes` is reached, so the text may run over by less than one line: the
// 19-byte junk lines fill 16 MiB (16777216 bytes) with 883012 copies, 12 bytes over. `line` must
// not be empty, or the loop would not end.
std::string Repeated(const std::string& line, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return text;
}

// Undo, subfolders, the custom switch and its text all differ from the defaults, so one that a
// save dropped shows on the next load. The spaces around the custom text must survive the round
// trip too.
UserChoices Saved() {
  UserChoices c;
  c.masks = {false, true, false, true, true, true, false};
  c.searchSubdir = false;
  c.custom = true;
  c.customType = " *.tmp;*.log ";
  c.allowUndo = false;
  return c;
}

// Compares choice by choice so that a failure tells which one differs; a choice added to
// UserChoices needs its own line here.
void ExpectSame(const UserChoices& a, const UserChoices& b, const std::string& name) {
  EXPECT_EQ(a.masks, b.masks) << name;
  EXPECT_EQ(a.searchSubdir, b.searchSubdir) << name;
  EXPECT_EQ(a.custom, b.custom) << name;
  EXPECT_EQ(a.customType, b.customType) << name;
  EXPECT_EQ(a.allowUndo, b.allowUndo) << name;
}

// What tells a file that was left alone: the same inode, size, blocks and
// modification time (a file of gigabytes is not read to compare it); on
// Windows the same file index, size, allocated size and last write time.
struct FileState {
  // Meant only for comparing two states taken on the same system: `blocks`, for one, counts
  // 512-byte units on Linux but bytes on Windows.
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t blocks = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
#ifdef _WIN32
  // Asks for attributes only and shares everything, so that looking at the file neither reads its
  // contents nor gets in the way of another open handle.
  const FileHandle file = FileHandle::Adopt(CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                        nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  FILE_STANDARD_INFO standard;
  if (!file.ok() || !GetFileInformationByHandle(file.native(), &info) ||
      !GetFileInformationByHandleEx(file.native(), FileStandardInfo, &standard, sizeof standard)) {
    return {};
  }
  return {.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
          .size = standard.EndOfFile.QuadPart,
          .blocks = standard.AllocationSize.QuadPart,
          .modifiedNs =
              ((std::int64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime) * 100};
#else
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {.inode = st.st_ino,
          .size = st.st_size,
          .blocks = st.st_blocks,
          .modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
#endif
}

// One bad file and what must come of it. An empty `expected` means that loading gives the plain
// defaults. `kept` is looked at only for files small enough to be saved into.
struct Hostile {
  std::string name;
  std::function<void(const std::string& path)> make;
  std::function<void(UserChoices&)> expected;  // what loading gives, from the defaults
  std::vector<std::string> kept;               // texts the file still holds after saving
};

TEST(HostileFileTest, LoadsAndSavesBoundedAndConverges) {
  // A fixed seed gives the same garbage on every run and platform, so a failure can be repeated.
  std::mt19937 random(77);
  std::string garbage;
  for (int i = 0; i < 200000; ++i) garbage.push_back(static_cast<char>(random() & 0xff));

  const Hostile cases[] = {
      {"16 MiB of lines",
       [](const std::string& p) {
         WriteBytes(p, "; notes\n[SearchType]\n*.dsk=1\n" + Repeated("[Junk]\nkey = value\n", 16 << 20));
       },
       [](UserChoices& c) { c.masks[5] = true; },
       {"; notes\n[SearchType]\n*.dsk=1\n"}},
      {"16 MiB with no line end", [](const std::string& p) { WriteBytes(p, std::string(16 << 20, 'x')); }, {}, {}},
      {"4 GiB sparse after a section",
       [](const std::string& p) { WriteSparse(p, "[SearchType]\n*.dsk=1\n", 4 * kGiB); },
       [](UserChoices& c) { c.masks[5] = true; },
       {"[SearchType]\n*.dsk=1\n"}},
      {"8 GiB hole", [](const std::string& p) { WriteSparse(p, "", 8 * kGiB); }, {}, {}},
      {"broken section line",
       [](const std::string& p) {
         // The line without its bracket opens no section, so the allowUndo=0 below it must not
         // count, while *.bak=0 above it does.
         WriteBytes(p, "; my comment\n[SearchType]\n*.bak=0\n[Recycle\nallowUndo=0\n; last word\n");
       },
       [](UserChoices& c) { c.masks[4] = false; },
       {"; my comment\n", "[Recycle\n", "; last word\n"}},
      {"NULs and byte order marks inside",
       [](const std::string& p) {
         // The s suffix keeps the text whole; as a plain C string it would end at the first NUL.
         // The byte order mark before [Recycle] keeps that line from opening the section, so
         // allowUndo stays at its default.
         WriteBytes(p, "\xEF\xBB\xBF; bom\n[SearchType]\0\0*.dsk=1\0\n\xEF\xBB\xBF[Recycle]\nallowUndo=0\n\0\0\0"s);
       },
       [](UserChoices& c) { c.masks[5] = true; },
       {"\xEF\xBB\xBF; bom\n", "\xEF\xBB\xBF[Recycle]\n"}},
      {"lone CRs",
       [](const std::string& p) { WriteBytes(p, "; mac\r[SearchType]\r*.dsk=1\r"); },
       [](UserChoices& c) { c.masks[5] = true; },
       {"; mac\r"}},
      {"random bytes", [&garbage](const std::string& p) { WriteBytes(p, garbage); }, {}, {}},
  };

  // What the values take on their own, written into nothing.
  std::size_t alone = 0;
  {
    TempTree folder;
    IniFile ini(folder.Path("Setting.ini"));
    SaveChoices(ini, Saved());
    // The size of a file holding nothing but the saved values, used below as the measure of how
    // much a save may add.
    alone = ReadBytes(folder.Path("Setting.ini")).value().size();
  }

  for (const auto& c : cases) {
    TempTree folder;
    const std::string path = folder.Path("Setting.ini");
    c.make(path);
    // Taken before anything is loaded or saved, as it decides which of the two outcomes the case
    // must have.
    const auto before = static_cast<std::uint64_t>(std::filesystem::file_size(path));
    IniFile ini(path);

    UserChoices expected;
    if (c.expected) c.expected(expected);
    ExpectSame(LoadChoices(ini), expected, c.name);

    // Past the bound a save must throw and change nothing. It is tried twice, so that a first
    // refusal cannot leave something behind that lets the second through.
    if (before > IniFile::kMaxFileBytes) {
      const FileState was = StateOf(path);
      // Files over 64 MiB are not read into memory; for them the empty string skips the byte
      // comparison and StateOf alone has to show that nothing changed.
      const std::string bytes = before <= (64 << 20) ? ReadBytes(path).value() : "";
      for (int run = 0; run < 2; ++run) {
        try {
          SaveChoices(ini, Saved());
          ADD_FAILURE() << c.name << ": saved into a file past the bound";
        } catch (const IniWriteError& error) {
          EXPECT_EQ(error.what(), "Unable to write to " + path) << c.name;
        }
      }
      EXPECT_EQ(StateOf(path), was) << c.name;
      if (!bytes.empty()) {
        EXPECT_EQ(ReadBytes(path), bytes) << c.name;
      }
      // No temporary file may stay beside the settings after a refused save.
      EXPECT_EQ(NamesIn(folder.root()), std::set<std::string>{"Setting.ini"}) << c.name;
      continue;
    }

    ASSERT_NO_THROW(SaveChoices(ini, Saved())) << c.name;
    const std::string once = ReadBytes(path).value();
    // The allowance depends on the size of the values, not of the file, so a save cannot copy the
    // junk it finds.
    EXPECT_LE(once.size(), before + 2 * alone) << c.name;
    EXPECT_LE(once.size(), IniFile::kMaxFileBytes) << c.name;
    for (const auto& text : c.kept) EXPECT_NE(once.find(text), std::string::npos) << c.name << ": " << text;

    ExpectSame(LoadChoices(ini), Saved(), c.name);
    // The first save may rearrange the file; the later ones, with the same values, must give it
    // back byte for byte. `again` starts at 0 for the second save, hence the + 2.
    for (int again = 0; again < 3; ++again) {
      SaveChoices(ini, Saved());
      EXPECT_EQ(ReadBytes(path), once) << c.name << ", save " << again + 2;
    }
    EXPECT_EQ(NamesIn(folder.root()), std::set<std::string>{"Setting.ini"}) << c.name;
  }
}

// A broken section line used to make the file grow at every run.
TEST(HostileFileTest, BrokenSectionLineIsNeverMultiplied) {
  TempTree folder;
  const std::string path = folder.Path("Setting.ini");
  WriteBytes(path, "; keep me\n[Recycle\nallowUndo=0\n");
  IniFile ini(path);
  SaveChoices(ini, LoadChoices(ini));
  const std::string first = ReadBytes(path).value();
  // Each round saves what it has just loaded, so a section that was written but not found again
  // would add another copy every time.
  for (int run = 0; run < 100; ++run) SaveChoices(ini, LoadChoices(ini));
  EXPECT_EQ(ReadBytes(path), first);
  // The allowUndo=0 under the broken line is kept as text but not read, so the new [Recycle]
  // section at the end carries the default, 1.
  EXPECT_EQ(first,
            "; keep me\n[Recycle\nallowUndo=0\n\n"
            "[SearchType]\n*.*~=1\n*.il?=1\n*.tds=1\n*.obj=1\n*.bak=1\n*.dsk=0\n*.~*=1\n"
            "SearchSubdir=1\nCustom=0\nCustomType=*.*\n\n[Recycle]\nallowUndo=1\n");
}

// Lines all ending in CR get more lines ending in CR; a file of mixed line
// ends gets LF.
TEST(HostileFileTest, AddedLinesEndLikeTheFile) {
  TempTree folder;
  const std::string path = folder.Path("Setting.ini");
  for (const auto& [start, end] : {std::pair{"; a\r[Other]\rx=1\r"s, "\r"s},
                                   {"; a\r\n[Other]\r\nx=1\r\n"s, "\r\n"s},
                                   {"; a\r[Other]\nx=1\r\n"s, "\n"s}}) {
    // Each round overwrites the same file and reads it through a new IniFile, so nothing of the
    // previous line ends carries over.
    WriteBytes(path, start);
    IniFile ini(path);
    SaveChoices(ini, Saved());
    const std::string after = ReadBytes(path).value();
    // `start` already ends its last line, so the `end` after it makes one empty line before the
    // new section.
    EXPECT_TRUE(after.starts_with(start + end + "[SearchType]" + end + "*.*~=0" + end)) << after;
    EXPECT_TRUE(after.ends_with(end + "[Recycle]" + end + "allowUndo=0" + end)) << after;
  }
}

}  // namespace
}  // namespace quillfen
