/*
 * Checks that WithTrailingSeparator leaves exactly one slash at the end, also for the bare root
 * and for multibyte names.
 */
#include "core/start_folder.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

TEST(WithTrailingSeparator, AddsOneSlashOnlyWhenMissing) {
  EXPECT_EQ(WithTrailingSeparator("/tmp/proj"), "/tmp/proj/");
  EXPECT_EQ(WithTrailingSeparator("/tmp/proj/"), "/tmp/proj/");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator("霓杉"), "霓杉/");
}

}  // namespace
}  // namespace quillfen
