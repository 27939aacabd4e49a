#include "core/size_text.h"

#include <charconv>
#include <iterator>

#include "core/fifteen_digits.h"

namespace quillfen {

SizeTexts FormatSize(std::uint32_t high, std::uint32_t low) {
  if (high == 0) {
    const std::uint64_t rounded = std::uint64_t{low} + 1023;
    std::string size;
    if (rounded >= (1u << 30)) {
      size = std::to_string(rounded >> 30) + " GB";
    } else if (rounded >= (1u << 20)) {
      size = std::to_string(rounded >> 20) + " MB";
    } else {
      size = std::to_string(rounded >> 10) + " KB";
    }
    return {.size = std::move(size), .sortKey = std::to_string(low)};
  }
  const double value = static_cast<double>((std::uint64_t{high} << 32) | low);
  return {.size = FormatFifteenDigits(value * 0x1p-30) + " GB", .sortKey = FormatFifteenDigits(value)};
}

SizeTexts FormatSize(std::uint64_t bytes) {
  return FormatSize(static_cast<std::uint32_t>(bytes >> 32), static_cast<std::uint32_t>(bytes));
}

double SortKeyValue(std::uint64_t bytes) {
  constexpr std::uint64_t kExactBelow = 1'000'000'000'000'000;  // 15 digits stay exact
  if (bytes < kExactBelow) return static_cast<double>(bytes);
  // from_chars, not strtod: the key uses a point whatever the user's locale.
  const std::string key = FormatSize(bytes).sortKey;
  double value = 0;
  std::from_chars(key.data(), key.data() + key.size(), value);
  return value;
}

std::string ShortSizeText(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  // Tenths of the unit, rounded half up, in integers: no floating-point
  // surprises. A figure that rounds up to 1024 is shown in the next unit
  // ("1.0 MB", never "1024.0 KB").
  std::size_t unit = 0;
  std::uint64_t scale = 1024;
  const auto tenths = [&] { return bytes / scale * 10 + ((bytes % scale) * 10 + scale / 2) / scale; };
  while (unit + 1 < std::size(kUnits) && tenths() >= 10240) {
    scale *= 1024;
    ++unit;
  }
  const std::uint64_t figure = tenths();
  return std::to_string(figure / 10) + "." + std::to_string(figure % 10) + " " + kUnits[unit];
}

}  // namespace quillfen
