#include "core/fifteen_digits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillfen {
namespace {

constexpr int kPrecision = 15;

}  // namespace

std::string FormatFifteenDigits(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";

  std::string out;
  if (value < 0) {
    out += '-';
    value = -value;
  }

  // glibc prints the exact binary value, so 60 digits leave the rounding
  // below entirely to us for every value this program formats.
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.60e", value);
  std::string digits;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  int exponent = std::atoi(p + 1) + 1;  // value = 0.d1d2... x 10^exponent

  // Round half up on the sixteenth digit.
  const bool roundUp = digits[kPrecision] >= '5';
  digits.resize(kPrecision);
  if (roundUp) {
    int i = kPrecision - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  if (exponent >= -3 && exponent <= kPrecision) {
    if (exponent >= 1) {
      for (int i = 0; i < exponent; ++i) out += i < count ? digits[i] : '0';
      if (count > exponent) {
        out += '.';
        out.append(digits, exponent, std::string::npos);
      }
    } else {
      out += "0.";
      out.append(-exponent, '0');
      out += digits;
    }
  } else {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'E';
    out += std::to_string(exponent - 1);
  }
  return out;
}

}  // namespace quillfen
