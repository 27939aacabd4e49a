/*
 * Pins down that trimming takes spaces and control bytes off the two ends, while blanks inside the
 * text and bytes above 32 stay.
 */
#include "text/blank_trim.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

TEST(TrimControlsAndSpaces, RemovesControlsAndSpacesAtBothEnds) {
  EXPECT_EQ(TrimControlsAndSpaces("  /tmp/proj  "), "/tmp/proj");
  EXPECT_EQ(TrimControlsAndSpaces("\t\r\n/a b/\x01"), "/a b/");
  EXPECT_EQ(TrimControlsAndSpaces(" \t "), "");
  EXPECT_EQ(TrimControlsAndSpaces(""), "");
  EXPECT_EQ(TrimControlsAndSpaces("\xa0x\xa0"), "\xa0x\xa0");  // bytes above 32 stay
}

}  // namespace
}  // namespace quillfen
