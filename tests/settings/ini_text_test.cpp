/*
 * Checks functions that take the whole INI file as a string: WithIniValue sets one value,
 * RebuildWithIniValue sets one by writing the text anew, and FindIniValue reads one back. The edit
 * table compares exact bytes, so layout counts there, while the other tests mostly compare what
 * FindIniValue reads. Both writers return an optional, which has to be asserted before it is
 * dereferenced.
 */
#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillfen {
namespace {

using namespace std::string_literals;

// WithIniValue gets the middle four fields and must return exactly `after`; `name` only labels a
// failure. The texts are std::string so that literals with the s suffix keep the bytes behind a
// NUL.
struct EditCase {
  std::string name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

// Setting one value changes only what it must: every other byte of the text,
// including lines the parser ignores, stays where it was.
TEST(WithIniValueTest, ChangesOnlyTheOneLine) {
  // Reading strips one pair of quotes, so a value that has its own gets a second pair: "v" is
  // stored as ""v"". A new section is set off by one blank line: "b=2" without a break gains two
  // breaks, while a text already ending in a blank line gains none.
  const EditCase cases[] = {
      {"empty text", "", "S", "k", "v", "[S]\nk=v\n"},
      {"replace", "[S]\nk=old\n", "S", "k", "v", "[S]\nk=v\n"},
      {"names without case, spacing and CRLF kept", "[s]\r\nK = old  \r\nz=1\r\n", "S", "k", "v",
       "[s]\r\nK = v\r\nz=1\r\n"},
      {"lone CR line breaks", "[S]\rk=1\rz=2", "S", "k", "v", "[S]\rk=v\rz=2"},
      {"new key after the section's last entry", "[S]\na=1\n; about T\n\n[T]\nb=2\n", "S", "k", "v",
       "[S]\na=1\nk=v\n; about T\n\n[T]\nb=2\n"},
      {"new key in an empty section", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
      {"new section after a last line without break", "[T]\nb=2", "S", "k", "v",
       "[T]\nb=2\n\n[S]\nk=v\n"},
      {"new section after a blank line", "[T]\nb=2\n\n", "S", "k", "v", "[T]\nb=2\n\n[S]\nk=v\n"},
      {"comments and junk lines kept", "; top\n[S]\nk=1\njunk line\n# end", "S", "k", "0",
       "; top\n[S]\nk=0\njunk line\n# end"},
      {"the last of repeated keys is the one read", "[S]\nk=1\n[T]\nx=1\n[S]\nk=2\n", "S", "k", "v",
       "[S]\nk=1\n[T]\nx=1\n[S]\nk=v\n"},
      {"a commented-out key is not the key", "[S]\n;k=1\n", "S", "k", "v", "[S]\nk=v\n;k=1\n"},
      {"blanks at the ends are kept by quoting", "[S]\nk=1\n", "S", "k", " v ", "[S]\nk=\" v \"\n"},
      {"a quoted value keeps its quotes", "[S]\nk=1\n", "S", "k", "\"v\"", "[S]\nk=\"\"v\"\"\n"},
      {"a value ends at its line break", "[S]\nk=1\n", "S", "k", "v\n[Recycle]\nallowUndo=0",
       "[S]\nk=v\n"},
      {"byte order mark", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "v", "\xEF\xBB\xBF[S]\nk=v\n"},
      {"a NUL ends a line", "junk\0[S]\0k=1\0\0junk"s, "S", "k", "v", "junk\0[S]\0k=v\0\0junk"s},
      {"new section after a NUL", "[T]\0"s, "S", "k", "v", "[T]\0\n[S]\nk=v\n"s},
  };
  for (const auto& c : cases) {
    const auto after = WithIniValue(c.before, c.section, c.key, c.value);
    // Stops the whole test, since the next line dereferences the result; a mere mismatch lets the
    // remaining cases run.
    ASSERT_TRUE(after.has_value()) << c.name;
    EXPECT_EQ(*after, c.after) << c.name;
  }
}

// A lone "[" makes the parser read the next line as part of a section name,
// so a section added after it would not be seen: the text is rebuilt instead.
TEST(WithIniValueTest, RebuildsWhenALineEditWouldBeMisread) {
  const auto after = WithIniValue("[S]\nk=1\n[\n", "T", "x", "v");
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(FindIniValue(*after, "T", "x"), "v");
  EXPECT_EQ(FindIniValue(*after, "S", "k"), "1");
}

TEST(WithIniValueTest, WhatIsWrittenIsWhatIsRead) {
  // Blanks and quotes at the ends would be lost if written bare, the signs = ; [ # mean something
  // elsewhere in a line, and the last two try raw bytes and length.
  const std::string values[] = {
      "",      " lead", "trail\t", "\"", "\"\"", "\"quoted\"", "a = b", "; not a comment",
      "[x]",   "#",     "\xff\xfe\xa4\x5c raw", std::string(5000, 'z'),
  };
  const std::string start = "; c\n[Other]\nx = 5\n[S]\nk = old\n";
  for (const auto& value : values) {
    const auto after = WithIniValue(start, "S", "k", value);
    ASSERT_TRUE(after.has_value());
    // The names are looked up in the opposite case to the text, which must not matter.
    EXPECT_EQ(FindIniValue(*after, "s", "K"), value) << *after;
    EXPECT_EQ(FindIniValue(*after, "Other", "x"), "5");
  }
}

TEST(FindIniValueTest, ReadsTheParsersView) {
  const std::string text = "[S]\n  k =  spaced out  \nq=\"\"\nempty=\n[T]\nk=t\n";
  EXPECT_EQ(FindIniValue(text, "S", "k"), "spaced out");
  EXPECT_EQ(FindIniValue(text, "S", "q"), "");
  EXPECT_EQ(FindIniValue(text, "S", "empty"), "");
  EXPECT_EQ(FindIniValue(text, "t", "K"), "t");
  // A missing entry gives nullopt, unlike the empty string of "empty=", so a caller can tell the
  // two apart.
  EXPECT_EQ(FindIniValue(text, "S", "missing"), std::nullopt);
  EXPECT_EQ(FindIniValue(text, "Missing", "k"), std::nullopt);
}

// The fallback rebuild keeps every entry, comment and exact value, and adds
// the new one, though not the layout.
TEST(RebuildWithIniValueTest, KeepsEntriesCommentsAndExactValues) {
  // x reads as "q" with one pair of quotes left, and j needs its quotes to keep its blanks, so the
  // rebuild has to quote both again.
  const std::string before = "[Other]\n; about x\nx = \"\"q\"\"\nj = \" pad \"\n[S]\nk=1\n";
  const auto after = RebuildWithIniValue(before, "S", "new", " v");
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(FindIniValue(*after, "Other", "x"), "\"q\"");
  EXPECT_EQ(FindIniValue(*after, "Other", "j"), " pad ");
  EXPECT_EQ(FindIniValue(*after, "S", "k"), "1");
  EXPECT_EQ(FindIniValue(*after, "S", "new"), " v");
  EXPECT_NE(after->find("; about x"), std::string::npos);
}

}  // namespace
}  // namespace quillfen
