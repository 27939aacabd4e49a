#pragma once

#include <cstdint>

namespace quillfen {

// Case folding of ASCII letters only: a-z become A-Z and every other byte is
// kept, so multi-byte characters and bytes that are not valid text compare by
// their values, whatever the locale. Header-only: the platform's mask matcher
// folds by the same rule.

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr unsigned char AsciiUpper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Eight bytes at once, each folded as AsciiUpper folds one.
constexpr std::uint64_t AsciiUpper(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const std::uint64_t low7 = w & ~kHighBits;
  const std::uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;    // high bit: byte >= 'a'
  const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;  // high bit: byte > 'z'
  const std::uint64_t lower = atLeastA & ~aboveZ & ~w & kHighBits;
  return w - (lower >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

}  // namespace quillfen
