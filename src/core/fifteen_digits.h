#pragma once

#include <string>

namespace quillfen {

// A number to 15 significant digits, as the size column's gigabytes and the
// size sort key show it: rounded half up, trailing zeros dropped, fixed
// notation for decimal exponents -3..15, otherwise exponent notation such as
// "1.5E15". The separator is always a point.
std::string FormatFifteenDigits(double value);

}  // namespace quillfen
