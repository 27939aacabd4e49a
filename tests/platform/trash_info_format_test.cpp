/*
 * Checks the text side of the trash with fixed inputs: how a path is escaped, how the deletion
 * date and the info file are written, how an item's name is numbered and cut to fit, and which
 * mount a path belongs to according to a mount table given as text.
 */
#include "platform/trash_info_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/mount_points.h"

namespace quillfen {
namespace {

TEST(TrashInfo, EscapesEveryByteButTheUnreservedOnes) {
  EXPECT_EQ(EscapedPath("/home/u/a-b_c.d!~*'()/Z9"), "/home/u/a-b_c.d!~*'()/Z9");
  EXPECT_EQ(EscapedPath("/a b%c+d;e?f#g=h&i"), "/a%20b%25c%2Bd%3Be%3Ff%23g%3Dh%26i");
  // Escaping works on single bytes, so bytes that are not valid UTF-8 are kept exactly and not
  // rejected.
  EXPECT_EQ(EscapedPath("\xFF\xB4\xFA\n"), "%FF%B4%FA%0A");
  EXPECT_EQ(EscapedPath("檔"), "%E6%AA%94");
}

TEST(TrashInfo, DeletionDateIsLocalTimeWithoutZone) {
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate the text that getenv pointed to.
  const std::string before = saved != nullptr ? saved : "";
  ::setenv("TZ", "CST-8", 1);  // eight hours east of UTC, no tz database needed
  ::tzset();
  EXPECT_EQ(DeletionDate(0), "1970-01-01T08:00:00");
  // In UTC this is 22:13:20 on 14 November, so the eight hours carry it into the next day.
  EXPECT_EQ(DeletionDate(1700000000), "2023-11-15T06:13:20");
  if (saved != nullptr)
    ::setenv("TZ", before.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  EXPECT_EQ(TrashInfoText("/a%20b", "2024-01-02T03:04:05"),
            "[Trash Info]\nPath=/a%20b\nDeletionDate=2024-01-02T03:04:05\n");
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TrashInfo, TrashNames) {
  struct Case {
    std::string name;
    std::uint64_t attempt;
    std::string expected;
  };
  const std::string han = "檔";  // three bytes
  // ".trashinfo" takes 10 of the 255 bytes a name may have, which leaves 245. With ".obj" the stem
  // gets 241, and with ".12.obj" 238. In the three-byte case 241 bytes hold 80 whole characters,
  // 240 bytes, and the one left over stays unused.
  const Case cases[] = {
      {"a.obj", 0, "a.obj"},
      {"a.obj", 7, "a.7.obj"},
      {"Makefile", 2, "Makefile.2"},
      {".hidden", 3, ".hidden.3"},  // a leading dot is no extension
      {"x.tar.gz", 1, "x.tar.1.gz"},
      {std::string(245, 'n'), 0, std::string(245, 'n')},
      {std::string(246, 'n'), 0, std::string(245, 'n')},
      {std::string(251, 'n') + ".obj", 0, std::string(241, 'n') + ".obj"},
      {std::string(251, 'n') + ".obj", 12, std::string(238, 'n') + ".12.obj"},
      // Cut before a whole character, never inside one.
      {Repeat(han, 83) + "ab.obj", 0, Repeat(han, 80) + ".obj"},
      {"a" + Repeat(han, 83) + ".obj", 0, "a" + Repeat(han, 80) + ".obj"},
      // An extension too long to keep is cut like the rest.
      {"a." + std::string(253, 'e'), 0, "a." + std::string(243, 'e')},
      // Not UTF-8: cut where the bytes fall.
      {std::string(255, '\x80'), 0, std::string(245, '\x80')},
  };
  for (const Case& c : cases) {
    const std::string got = TrashName(c.name, c.attempt);
    EXPECT_EQ(got, c.expected) << c.name.size() << " bytes, attempt " << c.attempt;
    EXPECT_LE(got.size() + std::string(".trashinfo").size(), 255u);
  }
}

TEST(MountPoints, LongestMountPointAboveThePath) {
  // The table writes a space as \040, which has to be decoded before comparing, and it lists
  // /mnt/data/inner twice, as stacked mounts do.
  const std::string table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /mnt/data rw shared:2 - tmpfs tmpfs rw\n"
      "31 22 0:41 / /mnt/data2 rw shared:3 - tmpfs tmpfs rw\n"
      "32 22 0:42 / /mnt/with\\040space rw - tmpfs tmpfs rw\n"
      "33 30 0:43 / /mnt/data/inner rw - tmpfs tmpfs rw\n"
      "34 30 0:44 / /mnt/data/inner rw - tmpfs tmpfs rw\n";
  EXPECT_EQ(MountPointIn(table, "/home/u/x.obj"), "/");
  EXPECT_EQ(MountPointIn(table, "/mnt/data/x.obj"), "/mnt/data");
  EXPECT_EQ(MountPointIn(table, "/mnt/data2/x.obj"), "/mnt/data2");
  // /mnt/data is a prefix of this text but not a folder above it, so only / matches.
  EXPECT_EQ(MountPointIn(table, "/mnt/dataX/x.obj"), "/");
  EXPECT_EQ(MountPointIn(table, "/mnt/with space/x.obj"), "/mnt/with space");
  EXPECT_EQ(MountPointIn(table, "/mnt/data/inner/x.obj"), "/mnt/data/inner");
  // An empty table gives no answer at all; / is not assumed.
  EXPECT_EQ(MountPointIn("", "/a"), std::nullopt);
}

}  // namespace
}  // namespace quillfen
