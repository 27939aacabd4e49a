#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillfen {

// Converts a settings value to a 32-bit integer the way flags are read:
// leading spaces, then either an optional sign and decimal digits within the
// signed 32-bit range, or one of the prefixes $, x, X, 0x, 0X and hex digits
// up to FFFFFFFF (taken as a signed 32-bit value). Nothing may follow the
// digits. Anything else gives no value.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

}  // namespace quillfen
