#include "settings/ini_splice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "settings/ini_lookup.h"

namespace quillfen {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::string WithOne(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
  const IniValue one{.section = section, .key = key, .value = value};
  return WithIniValues(text, std::span(&one, 1));
}

// How many lines are comments, and how many broken section headers.
std::pair<int, int> CommentsAndBrokenHeaders(std::string_view text) {
  std::pair<int, int> counts;
  for (std::size_t pos = 0; pos <= text.size();) {
    std::size_t end = text.find_first_of("\r\n\0"sv, pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    const auto first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && (line[first] == ';' || line[first] == '#')) ++counts.first;
    if (first != std::string_view::npos && line[first] == '[' && line.find(']') == std::string_view::npos) {
      ++counts.second;
    }
    pos = end + 1;
  }
  return counts;
}

struct EditCase {
  std::string name;
  std::string before;
  std::string section;
  std::string key;
  std::string value;
  std::string after;
};

// Setting one value changes only what it must: every other byte of the text,
// including lines that are no entries, stays where it was.
TEST(WithIniValuesTest, ChangesOnlyWhatItMust) {
  const EditCase cases[] = {
      {"empty text", "", "S", "k", "v", "[S]\nk=v\n"},
      {"replace", "[S]\nk=old\n", "S", "k", "v", "[S]\nk=v\n"},
      {"names without case, spacing and CRLF kept", "[s]\r\nK = old  \r\nz=1\r\n", "S", "k", "v",
       "[s]\r\nK = v\r\nz=1\r\n"},
      {"lone CR line breaks", "[S]\rk=1\rz=2", "S", "k", "v", "[S]\rk=v\rz=2"},
      {"new key after the section's last entry", "[S]\na=1\n; about T\n\n[T]\nb=2\n", "S", "k", "v",
       "[S]\na=1\nk=v\n; about T\n\n[T]\nb=2\n"},
      {"new key in an empty section", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
      {"new key after a header with no line end", "[S]", "S", "k", "v", "[S]\nk=v"},
      {"new section after a last line without break", "[T]\nb=2", "S", "k", "v", "[T]\nb=2\n\n[S]\nk=v\n"},
      {"new section after a blank line", "[T]\nb=2\n\n", "S", "k", "v", "[T]\nb=2\n\n[S]\nk=v\n"},
      {"comments and junk lines kept", "; top\n[S]\nk=1\njunk line\n# end", "S", "k", "0",
       "; top\n[S]\nk=0\njunk line\n# end"},
      {"the last of repeated keys is the one read", "[S]\nk=1\n[T]\nx=1\n[S]\nk=2\n", "S", "k", "v",
       "[S]\nk=1\n[T]\nx=1\n[S]\nk=v\n"},
      {"a commented-out key is not the key", "[S]\n;k=1\n", "S", "k", "v", "[S]\nk=v\n;k=1\n"},
      {"blanks at the ends are kept by quoting", "[S]\nk=1\n", "S", "k", " v ", "[S]\nk=\" v \"\n"},
      {"a quoted value keeps its quotes", "[S]\nk=1\n", "S", "k", "\"v\"", "[S]\nk=\"\"v\"\"\n"},
      {"a value ends at its line break", "[S]\nk=1\n", "S", "k", "v\n[Recycle]\nallowUndo=0", "[S]\nk=v\n"},
      {"byte order mark", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "v", "\xEF\xBB\xBF[S]\nk=v\n"},
      {"a byte order mark inside is no header", "[T]\n\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "v",
       "[T]\n\xEF\xBB\xBF[S]\nk=1\n\n[S]\nk=v\n"},
      {"a NUL ends a line", "junk\0[S]\0k=1\0\0junk"s, "S", "k", "v", "junk\0[S]\0k=v\0\0junk"s},
      {"new section after a NUL", "[T]\0"s, "S", "k", "v", "[T]\0\n[S]\nk=v\n"s},
      {"a broken header is kept and opens no section", "[S]\nk=1\n[T\nk=2\n", "T", "k", "v",
       "[S]\nk=1\n[T\nk=2\n\n[T]\nk=v\n"},
      {"keys below a broken header stay in the section above", "[S]\nk=1\n[T\nk=2\n", "S", "k", "v",
       "[S]\nk=1\n[T\nk=v\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithOne(c.before, c.section, c.key, c.value), c.after) << c.name;
}

// Line ends of added lines: the text's own when all its lines end alike.
TEST(WithIniValuesTest, AddedLinesEndLikeTheText) {
  const std::pair<std::string, std::string> cases[] = {
      {"[T]\r\nb=2\r\n", "[T]\r\nb=2\r\n\r\n[S]\r\nk=v\r\n"},
      {"[T]\rb=2\r", "[T]\rb=2\r\r[S]\rk=v\r"},
      {"[T]\nb=2\n", "[T]\nb=2\n\n[S]\nk=v\n"},
      {"[T]\r\nb=2\n", "[T]\r\nb=2\n\n[S]\nk=v\n"},  // mixed: LF
      {"[T]\rb=2\n", "[T]\rb=2\n\n[S]\nk=v\n"},
      {"[T]\r\nb=2\r", "[T]\r\nb=2\r\n[S]\nk=v\n"},
      {"[T]\0b=2\0"s, "[T]\0b=2\0\n[S]\nk=v\n"s},  // a NUL is no line-end style
  };
  for (const auto& [before, after] : cases) EXPECT_EQ(WithOne(before, "S", "k", "v"), after) << before;
}

TEST(WithIniValuesTest, SetsManyValuesInOnePass) {
  const std::vector<IniValue> values = {
      {.section = "A", .key = "x", .value = "1"}, {.section = "B", .key = "y", .value = "2"},
      {.section = "A", .key = "z", .value = "3"}, {.section = "C", .key = "w", .value = "4"},
      {.section = "a", .key = "X", .value = "5"},
  };
  // Into nothing: sections in the order first named, keys in the order given,
  // a key given twice once, with its last value.
  EXPECT_EQ(WithIniValues("", values), "[A]\nx=5\nz=3\n\n[B]\ny=2\n\n[C]\nw=4\n");
  // Into a text holding some of them: found values in place, missing keys
  // after their section's last entry, missing sections at the end.
  EXPECT_EQ(WithIniValues("; c\n[B]\nq=0\n[A]\nz=old\n; tail\n", values),
            "; c\n[B]\nq=0\ny=2\n[A]\nz=3\nx=5\n; tail\n\n[C]\nw=4\n");
  // An empty value found on the section's last line comes before the keys added after it.
  EXPECT_EQ(WithIniValues("[A]\nz=\n", values), "[A]\nz=3\nx=5\n\n[B]\ny=2\n\n[C]\nw=4\n");
}

// The editor and the reader see the same lines: on any text, every value
// written reads back, comments and malformed lines are neither lost nor
// multiplied, and writing the same values again changes nothing.
TEST(WithIniValuesTest, HostileTextsReadBackAndConverge) {
  const std::string pieces[] = {
      "[SearchType]",
      "[Recycle]",
      "[recycle",
      "[",
      "[ ",
      "  [SearchType] junk",
      "[]",
      "[Other]",
      "[ recycle ]",
      "[Recycle]]",
      "[SearchType]=1",
      "custom=1",
      "CustomType = \" x \"",
      "allowUndo=0",
      "=1",
      "k",
      "\"custom\"=2",
      "\tCustom\t=\t5\t",
      "custom = \"",
      "a=\"",
      "x=\"\"",
      "; comment",
      "# comment",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF[Recycle]",
      " ",
      "\t",
      "\r",
      "\n",
  };
  const std::string ends[] = {"\n", "\r\n", "\r", "\0"s, ""};
  const std::vector<IniValue> values = {
      {.section = "SearchType", .key = "Custom", .value = "0"},
      {.section = "SearchType", .key = "CustomType", .value = " *.a; \"b\" "},
      {.section = "Recycle", .key = "allowUndo", .value = "1"},
      {.section = "recycle", .key = "extra", .value = "\"q\""},
  };
  std::mt19937 random(2024);
  for (int trial = 0; trial < 5000; ++trial) {
    std::string text;
    const int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      text += pieces[random() % std::size(pieces)];
      text += ends[random() % std::size(ends)];
    }
    const std::string once = WithIniValues(text, values);
    const IniLookup read(once);
    EXPECT_EQ(read.Find("SearchType", "Custom"), "0") << text;
    EXPECT_EQ(read.Find("SEARCHTYPE", "customtype"), " *.a; \"b\" ") << text;
    EXPECT_EQ(read.Find("Recycle", "allowUndo"), "1") << text;
    EXPECT_EQ(read.Find("Recycle", "extra"), "\"q\"") << text;
    EXPECT_EQ(WithIniValues(once, values), once) << text;
    EXPECT_EQ(CommentsAndBrokenHeaders(once), CommentsAndBrokenHeaders(text)) << text;
  }
}

TEST(WithIniValuesTest, WhatIsWrittenIsWhatIsRead) {
  const std::string values[] = {
      "",
      " lead",
      "trail\t",
      "\"",
      "\"\"",
      "\"quoted\"",
      "a = b",
      "; not a comment",
      "[x]",
      "#",
      "\xff\xfe\xa4\x5c raw",
      std::string(5000, 'z'),
  };
  const std::string start = "; c\n[Other]\nx = 5\n[S]\nk = old\n";
  for (const auto& value : values) {
    const IniLookup after(WithOne(start, "S", "k", value));
    EXPECT_EQ(after.Find("s", "K"), value);
    EXPECT_EQ(after.Find("Other", "x"), "5");
  }
}

}  // namespace
}  // namespace quillfen
