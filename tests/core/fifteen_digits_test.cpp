/*
 * Compares FormatFifteenDigits with exact texts around the points where its form or its last digit
 * changes.
 */
#include "core/fifteen_digits.h"

#include <gtest/gtest.h>

#include <utility>

namespace quillfen {
namespace {

TEST(FormatFifteenDigits, FixedAndExponentForms) {
  // Fixed form holds from 0.0001 up to 999999999999999, while 0.00001 and 1e15 take an exponent.
  // 2.0 / 3.0 ends in 7 because its sixteenth digit, 6, rounds the fifteenth up.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {1, "1"},
      {0.5, "0.5"},
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-5"},
      {0.000012345, "1.2345E-5"},
      {123.456, "123.456"},
      {999999999999999, "999999999999999"},
      {1e15, "1E15"},
      {1.5e15, "1.5E15"},
      {2.5e20, "2.5E20"},
      // Half up on the sixteenth digit, carrying through nines.
      {9999999999999995, "1E16"},
      {1234567890123455, "1.23456789012346E15"},
      {1234567890123454, "1.23456789012345E15"},
      {0.1, "0.1"},
      {2.0 / 3.0, "0.666666666666667"},
      {-2.5, "-2.5"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatFifteenDigits(value), text) << value;
}

}  // namespace
}  // namespace quillfen
