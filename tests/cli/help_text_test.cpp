#include "cli/help_text.h"

#include <gtest/gtest.h>

#include <string>

#include "golden_file.h"

namespace quillfen {
namespace {

TEST(HelpText, TheVersionAndTheHelpAsItsGoldenFile) {
  EXPECT_EQ(VersionText(), "quillfen 1.0\n");
  // What `quillfen --help` prints: the window's use, then the runs without it.
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with("Usage: quillfen [FOLDER]\n"));
  EXPECT_NE(help.find("--version"), std::string::npos);
  EXPECT_EQ(help, testing::Golden("help.out", {}, help));
}

}  // namespace
}  // namespace quillfen
