/*
 * Builds an IniLookup from a text and asks it for values by section and key, ignoring case. The
 * first test covers how values are trimmed and unquoted, the second which section a key belongs to
 * when lines are malformed or end unusually.
 */
#include "settings/ini_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace quillfen {
namespace {

using namespace std::string_literals;

TEST(IniLookupTest, ReadsValuesAsWritten) {
  const IniLookup text("[S]\n  k =  spaced out  \nq=\"\"\nempty=\nj = \" pad \"\n[T]\nk=t\n");
  EXPECT_EQ(text.Find("S", "k"), "spaced out");
  EXPECT_EQ(text.Find("S", "q"), "");
  // An empty value is still found, unlike a missing key or section, which gives nullopt.
  EXPECT_EQ(text.Find("S", "empty"), "");
  EXPECT_EQ(text.Find("S", "j"), " pad ");
  EXPECT_EQ(text.Find("t", "K"), "t");
  EXPECT_EQ(text.Find("S", "missing"), std::nullopt);
  EXPECT_EQ(text.Find("Missing", "k"), std::nullopt);
}

// Lines that are no section header and no entry do not change the meaning
// of the lines around them.
TEST(IniLookupTest, MalformedLinesStayOnTheirOwnLine) {
  struct Case {
    std::string name;
    std::string text;
    // With "[S]", "k=1", "[T", "k=2" the broken header leaves S open, so k repeats there: the
    // later 2 wins and T has no k.
    std::optional<std::string> sk;  // [S] k
    std::optional<std::string> tk;  // [T] k
  };
  const Case cases[] = {
      {"a broken header opens no section", "[S]\nk=1\n[T\nk=2\n", "2", std::nullopt},
      {"a lone '[' does not swallow the next line", "[S]\n[\nT]\nk=2\n", "2", std::nullopt},
      {"NULs end lines", "[S]\0k=1\0[T]\0k=2"s, "1", "2"},
      {"a NUL does not end the file", "\0\0[S]\nk=1\n"s, "1", std::nullopt},
      {"byte order mark at the start", "\xEF\xBB\xBF[S]\nk=1\n", "1", std::nullopt},
      {"byte order mark inside: no header", "[S]\nk=1\n\xEF\xBB\xBF[T]\nk=2\n", "2", std::nullopt},
      {"lone CRs", "[S]\rk=1\r[T]\rk=2\r", "1", "2"},
      {"the last repeated key counts", "[S]\nk=1\n[T]\n[S]\nk=3\n", "3", std::nullopt},
  };
  for (const auto& c : cases) {
    const IniLookup text(c.text);
    EXPECT_EQ(text.Find("S", "k"), c.sk) << c.name;
    EXPECT_EQ(text.Find("T", "k"), c.tk) << c.name;
  }
}

}  // namespace
}  // namespace quillfen
