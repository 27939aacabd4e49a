#include "core/folder_table.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

// What a pass cut short leaves changes the counts, never why the folder was
// listed; a marker found twice is kept once.
TEST(FolderTable, ReplacingWhatIsLeftKeepsTheEvidence) {
  const char paths[] = "a/\0b/";
  FolderEvidence evidence{.cacheDirTag = true};
  evidence.AddMarker({.name = "Cargo.toml"});
  evidence.AddMarker({.name = "Cargo.toml"});
  evidence.AddMarker({.name = "Cargo.toml", .inside = true});
  ASSERT_EQ(evidence.markers.size(), 2U);
  FolderTable table;
  table.Add(paths + 3, {.bytes = 1});
  table.Add(paths, {.bytes = 10, .files = 2, .evidence = evidence});
  table.Seal();
  ASSERT_TRUE(table.Replace(paths, {.bytes = 4, .files = 1, .partlyRemoved = true}));
  const FolderContents* left = table.Find(paths);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->bytes, 4U);
  EXPECT_TRUE(left->partlyRemoved);
  EXPECT_EQ(left->evidence, evidence);
  EXPECT_TRUE(table.Find(paths + 3)->evidence.empty());
}

}  // namespace
}  // namespace quillfen
