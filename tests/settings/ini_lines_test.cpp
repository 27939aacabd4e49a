/*
 * Checks how ini text is split into lines, how a value is turned into its stored form and back,
 * and how a text is cut to a size limit without splitting a line. Each test walks a table of cases
 * in memory, with no disk access. For line splitting, Scan runs the line reader to its end and
 * copies what it yields into Seen records, so a whole text is compared with its expected list in
 * one step.
 */
#include "settings/ini_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillfen {
namespace {

using namespace std::string_literals;
using Kind = IniLine::Kind;

// A line as the tests compare it: its kind, bytes, line end, name and value.
struct Seen {
  Kind kind;
  std::string bytes;
  // Empty when the text stops without a line end, which tells "a=1" from "a=1\n".
  std::string lineEnd;
  std::string name;
  // Blanks after the value are still here: "k \t=  v w  " gives "v w  ".
  std::string value;
  bool operator==(const Seen&) const = default;
};

// GoogleTest prints a mismatch through this. The line end is shown by its length, since CR, LF and
// NUL would not be readable.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << static_cast<int>(s.kind) << " [" << s.bytes << "] end " << s.lineEnd.size() << " name [" << s.name
             << "] value [" << s.value << "]";
}

std::vector<Seen> Scan(std::string_view text) {
  std::vector<Seen> seen;
  IniLines lines(text);
  while (const auto line = lines.Next()) {
    // The offsets count from the start of the whole text, not of the line. valueBegin is used for
    // entries only; other kinds compare with an empty value.
    const std::string_view value =
        line->kind == Kind::kEntry ? text.substr(line->valueBegin, line->end - line->valueBegin) : "";
    seen.push_back({.kind = line->kind,
                    .bytes = std::string(text.substr(line->begin, line->end - line->begin)),
                    .lineEnd = std::string(line->lineEnd),
                    .name = std::string(line->name),
                    .value = std::string(value)});
  }
  return seen;
}

TEST(IniLinesTest, WhatEachLineIs) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<Seen> lines;
  };
  // Texts holding a NUL need the s suffix, or the string would end at that NUL.
  const Case cases[] = {
      {"empty text has no line", "", {}},
      {"a last line end adds no empty line", "a=1\n", {{Kind::kEntry, "a=1", "\n", "a", "1"}}},
      {"blanks around names and before the value are cut",
       " [ S t ] tail\n\t k \t=  v w  ",
       {{Kind::kSection, " [ S t ] tail", "\n", "S t", ""}, {Kind::kEntry, "\t k \t=  v w  ", "", "k", "v w  "}}},
      {"comments and blank lines",
       "; a\n  # b\n \t\n\n",
       {{Kind::kComment, "; a", "\n", "", ""},
        {Kind::kComment, "  # b", "\n", "", ""},
        {Kind::kBlank, " \t", "\n", "", ""},
        {Kind::kBlank, "", "\n", "", ""}}},
      {"a header without ']' is neither, and so are a key alone and an empty key",
       "[S\nk\n=v\n  =v\n",
       {{Kind::kNeither, "[S", "\n", "", ""},
        {Kind::kNeither, "k", "\n", "", ""},
        {Kind::kNeither, "=v", "\n", "", ""},
        {Kind::kNeither, "  =v", "\n", "", ""}}},
      {"every kind of line end",
       "a=1\r\nb=2\rc=3\0d=4\n"s,
       {{Kind::kEntry, "a=1", "\r\n", "a", "1"},
        {Kind::kEntry, "b=2", "\r", "b", "2"},
        {Kind::kEntry, "c=3", "\0"s, "c", "3"},
        {Kind::kEntry, "d=4", "\n", "d", "4"}}},
      {"an empty value, and '=' inside the value",
       "k=\nk = a=b",
       {{Kind::kEntry, "k=", "\n", "k", ""}, {Kind::kEntry, "k = a=b", "", "k", "a=b"}}},
      {"a byte order mark is skipped at the start only",
       "\xEF\xBB\xBF[S]\n\xEF\xBB\xBF[T]\n",
       {{Kind::kSection, "[S]", "\n", "S", ""}, {Kind::kNeither, "\xEF\xBB\xBF[T]", "\n", "", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.text), c.lines) << c.name;
}

TEST(IniLinesTest, ValuesReadBackAsStored) {
  struct Case {
    std::string value;
    std::string stored;
    // Differs from value only where storing cuts it: "one\nline" is stored and read as "one".
    std::string read;  // IniValueAsRead of the stored form
  };
  // Reading strips one pair of quotes, so a value already in quotes is stored with a second pair.
  // A single quote mark is no pair and stays as it is.
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"", "", ""},
      {" pad ", "\" pad \"", " pad "},
      {"\"quoted\"", "\"\"quoted\"\"", "\"quoted\""},
      {"\"", "\"", "\""},
      {"one\nline", "one", "one"},
      {"cut at\0NUL"s, "cut at", "cut at"},
      {"a \" b", "a \" b", "a \" b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IniStoredForm(c.value), c.stored) << c.value;
    EXPECT_EQ(IniValueAsRead(IniStoredForm(c.value)), c.read) << c.value;
  }
  // Forms that the table's values are never stored as, but a hand-edited file can hold.
  EXPECT_EQ(IniValueAsRead("v \t"), "v");
  EXPECT_EQ(IniValueAsRead("\"\""), "");
}

TEST(WholeLinesWithinTest, CutsAfterTheLastWholeLine) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  // In the second case the first 6 bytes are "a\nbb\nc", so the cut falls back to the 5 bytes
  // ending at the last line end.
  const Case cases[] = {
      {"a\nb\nc", 10, "a\nb\nc"},                             // fits: all of it
      {"a\nbb\ncc", 6, "a\nbb\n"},                            // the last line would be cut
      {"a\nbb\ncc", 4, "a\n"},     {"abcdef", 3, ""},         // no line end at all
      {"a\r\nb", 2, ""},                                      // a CR whose LF does not fit ends nothing
      {"a\nb\r\nc", 4, "a\n"},     {"a\rb\rc", 4, "a\rb\r"},  // a lone CR ends a line
      {"a\0b\0c"s, 4, "a\0b\0"s},                             // so does a NUL
      {"a\r\nbc", 3, "a\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeLinesWithin(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
}

}  // namespace
}  // namespace quillfen
