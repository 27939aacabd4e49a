/*
 * Checks the exact text of journal lines, and that splitting and unescaping give the fields back.
 * Lines are appended to the caller's string, after what it already holds.
 */
#include "platform/journal_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/journal_format.h"

namespace quillfen {
namespace {

TEST(JournalLine, PartsItsFieldsBySingleSpacesAndReadsBackAsWritten) {
  std::string text = "before\n";
  JournalLine(text)
      .Word("R")
      .Number(std::uint64_t{18446744073709551615u})
      .Number(std::int64_t{-3})
      .Escaped("a b%")
      .End();
  JournalLine(text).Word("S").Number(0).End();
  EXPECT_EQ(text, "before\nR 18446744073709551615 -3 a%20b%25\nS 0\n");

  // "before\n" takes 7 bytes, so the slice starts at R and stops before its newline.
  const auto fields = JournalFields(std::string_view(text).substr(7, text.find('\n', 7) - 7));
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(JournalUnescaped(fields[3]), "a b%");
}

TEST(JournalLine, AnEmptyFieldKeepsItsPlace) {
  // A reader counts fields: an empty one between two others is still one.
  std::string text;
  JournalLine(text).Escaped("").Word("P").Escaped("").Escaped("x").End();
  EXPECT_EQ(text, " P  x\n");
  // Without the newline, the three spaces in " P  x" part four fields, two of them empty.
  EXPECT_EQ(JournalFields(std::string_view(text).substr(0, text.size() - 1)).size(), 4u);
}

}  // namespace
}  // namespace quillfen
