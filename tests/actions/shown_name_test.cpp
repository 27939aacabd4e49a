#include "actions/shown_name.h"

#include <gtest/gtest.h>

#include <string>

#include "actions/shown_name_reading.h"

namespace quillfen {
namespace {

struct ShownCase {
  const char* what;
  std::string bytes;
  std::string shown;
};

// Each kind of character a name can hold, and the edges of each range that
// is escaped: the character inside the edge is escaped, the one beside it
// is not.
const ShownCase kCases[] = {
    {"plain ASCII", "/t/a b*?.bak", "/t/a b*?.bak"},
    {"CJK untouched", "/t/垃圾.bak", "/t/垃圾.bak"},
    {"four-byte character untouched", "/t/\xF0\x9F\x98\x80", "/t/\xF0\x9F\x98\x80"},
    {"backslash doubled", "/t/back\\slash", "/t/back\\\\slash"},
    {"a name that looks escaped", "/t/a\\x41", "/t/a\\\\x41"},
    {"controls with a letter", "\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
    {"other C0 controls and DEL", std::string("\x00\x1b\x1f\x7f", 4), "\\x00\\x1b\\x1f\\x7f"},
    {"C1 controls", "\xC2\x80\xC2\x85\xC2\x9F", "\\u0080\\u0085\\u009f"},
    {"beside C1: no-break space", "\xC2\xA0", "\xC2\xA0"},
    {"invalid bytes", "bad\xFF\xFE\xC3", "bad\\xff\\xfe\\xc3"},
    {"a surrogate's bytes", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
    {"a lead cut short by a space", "\xE5 x", "\\xe5 x"},
    {"Arabic letter mark", "\xD8\x9C", "\\u061c"},
    {"beside U+200B: U+200A", "\xE2\x80\x8A", "\xE2\x80\x8A"},
    {"zero-width space U+200B", "\xE2\x80\x8B", "\\u200b"},
    {"right-to-left mark U+200F", "\xE2\x80\x8F", "\\u200f"},
    {"beside U+200F: U+2010", "\xE2\x80\x90", "\xE2\x80\x90"},
    {"line and paragraph separators", "\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
    {"embedding U+202A", "\xE2\x80\xAA", "\\u202a"},
    {"override U+202E", "rlo\xE2\x80\xAEo.cod.o", "rlo\\u202eo.cod.o"},
    {"beside U+202E: U+202F", "\xE2\x80\xAF", "\xE2\x80\xAF"},
    {"word joiner U+2060", "\xE2\x81\xA0", "\\u2060"},
    {"beside U+2060: U+2061", "\xE2\x81\xA1", "\xE2\x81\xA1"},
    {"isolate U+2066", "\xE2\x81\xA6", "\\u2066"},
    {"pop isolate U+2069", "\xE2\x81\xA9", "\\u2069"},
    {"beside U+2069: U+206A", "\xE2\x81\xAA", "\xE2\x81\xAA"},
    {"byte order mark U+FEFF", "\xEF\xBB\xBF", "\\ufeff"},
    {"beside U+FEFF: U+FEFE", "\xEF\xBB\xBE", "\xEF\xBB\xBE"},
};

TEST(ShownName, EscapesWhatCouldReadAsAnotherName) {
  for (const ShownCase& c : kCases) EXPECT_EQ(ShownName(c.bytes, PathForm::kPosix), c.shown) << c.what;
}

// On Windows a path shows '\' between names; the escapes stay as they are.
TEST(ShownName, AWindowsPathShowsBackslashesBetweenNames) {
  EXPECT_EQ(ShownName("C:/t/垃圾.bak", PathForm::kWindows), "C:\\t\\垃圾.bak");
  EXPECT_EQ(ShownName("C:/t/a\tb", PathForm::kWindows), "C:\\t\\a\\tb");
  EXPECT_EQ(ShownName("C:/\x1b", PathForm::kWindows), "C:\\\\x1b");
}

// The shown text is one line of well-formed UTF-8 that reads back to the
// very bytes, so no two names are shown alike.
TEST(ShownName, ReadsBackToTheVeryBytes) {
  for (const ShownCase& c : kCases) {
    const std::string shown = ShownName(c.bytes, PathForm::kPosix);
    EXPECT_EQ(shown.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(testing::ReadShownName(shown), c.bytes) << c.what;
  }
  EXPECT_NE(ShownName("a\\x41", PathForm::kPosix), ShownName("a\x41", PathForm::kPosix));
  EXPECT_NE(ShownName("a\xFF", PathForm::kPosix), ShownName("a\\xff", PathForm::kPosix));
}

TEST(ShownName, AppendsAfterWhatIsThere) {
  std::string out = "「";
  AppendShownName(out, "a\nb");
  EXPECT_EQ(out, "「a\\nb");
}

}  // namespace
}  // namespace quillfen
