/*
 * Turns the text of a setting into a signed 32-bit number, or into nothing when any part of it
 * does not fit. Leading spaces go first, then a prefix picks the hex path and its absence the
 * signed decimal one. Both paths read their digits as an unsigned 64-bit number and check the
 * range afterwards.
 */
#include "settings/ini_integer.h"

#include <charconv>
#include <limits>

namespace quillfen {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// All of `digits` as an unsigned number. The first character is checked
// here because from_chars would otherwise accept a leading '-'.
std::optional<std::uint64_t> WholeNumber(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  const char first = digits.front();
  if (!(base == 16 ? IsHexDigit(first) : IsDigit(first))) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
  // Stopping before the end means a stray character, so "12 " and "12a" give nothing; ec catches
  // numbers too long for 64 bits.
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);

  // A leading zero alone is no prefix: "010" is decimal 10.
  std::size_t prefix = 0;
  if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
    prefix = 1;
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    prefix = 2;
  }
  if (prefix != 0) {
    const auto value = WholeNumber(text.substr(prefix), 16);
    if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    // Keeps the bit pattern, so "$FFFFFFFF" becomes -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
  }

  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto magnitude = WholeNumber(text, 10);
  if (!magnitude) return std::nullopt;
  // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()};
  if (*magnitude > limit) return std::nullopt;
  // Negating in 64 bits keeps 2147483648 from overflowing before the cast.
  const auto value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace quillfen
