/*
 * Runs a table of texts through ParseIniInteger and compares the result with the expected 32-bit
 * value, or with nothing where the text must be refused. Leading spaces, a sign before decimal
 * digits and a hexadecimal prefix are accepted; a tab, a trailing blank or a sign next to a prefix
 * is not.
 */
#include "settings/ini_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quillfen {
namespace {

struct Case {
  std::string text;
  // Nothing means refused, which differs from a parsed zero: "0x0" gives 0, "0x" gives nothing.
  std::optional<std::int32_t> expected;
};

// Decimal 2147483648 is one past this limit and is refused, but hexadecimal digits are taken as a
// 32-bit pattern, so $80000000 gives kMin and $FFFFFFFF gives -1. $100000000 needs 33 bits and is
// refused.
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
constexpr auto kMin = std::numeric_limits<std::int32_t>::min();

TEST(ParseIniIntegerTest, AcceptsOnlyTheDocumentedForms) {
  const Case cases[] = {
      // decimal
      {"0", 0},
      {"00", 0},
      {"-0", 0},
      {"1", 1},
      {"+5", 5},
      {"-1", -1},
      {"007", 7},
      {" 1", 1},
      {"     42", 42},
      {"2147483647", kMax},
      {"2147483648", std::nullopt},
      {"-2147483648", kMin},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      // hexadecimal, with each of the five prefixes
      {"0x10", 16},
      {"0X10", 16},
      {"$1", 1},
      {"x1f", 31},
      {"X1F", 31},
      {" $a", 10},
      {"0x0", 0},
      {"0x000000000010", 16},
      {"0x7FFFFFFF", kMax},
      {"$80000000", kMin},
      {"$FFFFFFFF", -1},
      {"0xffffffff", -1},
      {"$100000000", std::nullopt},
      // failures
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10 ", std::nullopt},
      {"\t1", std::nullopt},
      {"\n1", std::nullopt},
      {"true", std::nullopt},
      {"yes", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"-+1", std::nullopt},
      {"- 1", std::nullopt},
      {"-0x10", std::nullopt},
      {"+$1", std::nullopt},
      {"0x-1", std::nullopt},
      {"$+1", std::nullopt},
      {"0x 1", std::nullopt},
      {"$$1", std::nullopt},
      {"0xx1", std::nullopt},
      {"1x", std::nullopt},
      {"12a", std::nullopt},
      {"0x1G", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {std::string("1\0", 2), std::nullopt},
      {"\xd9\xa3", std::nullopt},  // a digit of another script
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseIniInteger(c.text), c.expected) << "text: \"" << c.text << '"';
  }
}

}  // namespace
}  // namespace quillfen
