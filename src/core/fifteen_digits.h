#pragma once

#include <string>

namespace quillfen {

// The general number text with 15 significant digits: rounded half up, trailing
// zeros dropped, fixed notation for decimal exponents -3..15, otherwise
// exponent notation such as "1.5E15". The separator is always a point.
std::string GeneralFloatText(double value);

}  // namespace quillfen
