/*
 * Checks that ProgramFolder gives the running test program's own folder as a drive path with
 * forward slashes and one at the end.
 */
#include "platform/program_path.h"

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace quillfen {
namespace {

TEST(WindowsProgramPath, IsTheFolderOfThisTestProgram) {
  const std::string folder = ProgramFolder();
  ASSERT_TRUE(folder.ends_with('/')) << folder;
  EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
  EXPECT_EQ(folder[1], ':') << folder;
  EXPECT_TRUE(testing::Exists(folder + "quillfen_platform_tests.exe")) << folder;
}

}  // namespace
}  // namespace quillfen
