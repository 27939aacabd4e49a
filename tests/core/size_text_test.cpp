#include "core/size_text.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

struct SizeCase {
  std::uint64_t bytes;
  const char* size;
  const char* sortKey;
};

TEST(FormatSize, TableOfBorders) {
  constexpr std::uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
  const SizeCase cases[] = {
      {0, "0 KB", "0"},
      {1, "1 KB", "1"},
      {1024, "1 KB", "1024"},
      {1025, "2 KB", "1025"},
      {MiB - 1024, "1023 KB", "1047552"},
      {MiB - 1023, "1 MB", "1047553"},
      {GiB - 1024, "1023 MB", "1073740800"},
      {GiB - 1023, "1 GB", "1073740801"},
      {3 * GiB, "3 GB", "3221225472"},
      {4 * GiB - 1025, "3 GB", "4294966271"},
      // The +1023 of the rounding overflows 32 bits here.
      {4 * GiB - 1, "4 GB", "4294967295"},
      // From 4 GiB on the figure keeps its fraction.
      {4 * GiB, "4 GB", "4294967296"},
      {4 * GiB + 1, "4.00000000093132 GB", "4294967297"},
      {9 * GiB / 2, "4.5 GB", "4831838208"},
      {5 * GiB + 1, "5.00000000093132 GB", "5368709121"},
      {1000 * GiB + GiB / 4, "1000.25 GB", "1074010259456"},
      {999'999'999'999'999, "931322.574615478 GB", "999999999999999"},
      // Sort keys switch to exponent notation from 10^15 bytes.
      {1'000'000'000'000'000, "931322.574615479 GB", "1E15"},
      {1'234'567'890'123'456, "1149780.94596738 GB", "1.23456789012346E15"},
      {~std::uint64_t{0}, "17179869184 GB", "1.84467440737096E19"},
  };
  for (const SizeCase& c : cases) {
    const SizeTexts texts = FormatSize(c.bytes);
    EXPECT_EQ(texts.size, c.size) << c.bytes;
    EXPECT_EQ(texts.sortKey, c.sortKey) << c.bytes;
    const SizeTexts halves = FormatSize(static_cast<std::uint32_t>(c.bytes >> 32), static_cast<std::uint32_t>(c.bytes));
    EXPECT_EQ(halves.size, texts.size);
  }
}

TEST(ShortSizeText, TableOfBorders) {
  constexpr std::uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024, PiB = TiB * 1024,
                          EiB = PiB * 1024;
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {KiB, "1.0 KB"},
      {KiB + 51, "1.0 KB"},  // 1.0498: half up is not reached
      {KiB + 52, "1.1 KB"},
      {10 * KiB - 52, "9.9 KB"},
      {10 * KiB - 51, "10.0 KB"},  // the tenths carry into the whole
      // Rounding up to 1024 of a unit steps up to the next one.
      {MiB - 52, "1023.9 KB"},
      {MiB - 51, "1.0 MB"},
      {MiB - 1, "1.0 MB"},
      {MiB, "1.0 MB"},
      {GiB - 52 * KiB - 1, "1023.9 MB"},
      {GiB - 1, "1.0 GB"},
      {TiB - 1, "1.0 TB"},
      {PiB - 1, "1.0 PB"},
      {EiB - 1, "1.0 EB"},
      {15 * EiB, "15.0 EB"},
      {~std::uint64_t{0}, "16.0 EB"},  // the largest unit: never a step beyond it
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ShortSizeText(bytes), text) << bytes;
}

TEST(SortKeyValue, ReadsTheKeyBack) {
  EXPECT_EQ(SortKeyValue(1023), 1023.0);
  EXPECT_EQ(SortKeyValue(999'999'999'999'999), 999'999'999'999'999.0);
  // Keys of 10^15 bytes and more keep 15 digits, so neighbours compare equal.
  EXPECT_EQ(SortKeyValue(1'234'567'890'123'456), SortKeyValue(1'234'567'890'123'457));
  EXPECT_EQ(SortKeyValue(1'234'567'890'123'456), 1.23456789012346e15);
}

}  // namespace
}  // namespace quillfen
