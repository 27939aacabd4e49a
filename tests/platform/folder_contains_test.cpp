/*
 * Checks FolderContains against a table of folder and path pairs, by text alone: none of the paths
 * is created.
 */
#include "platform/folder_contains.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quillfen {
namespace {

TEST(FolderContainsTest, ItselfAndWhatLiesBelow) {
  struct Case {
    std::string_view folder;
    std::string_view path;
    bool contains;
  };
  // A shared prefix is not enough: "/mnt2" starts with "/mnt" but lies beside it. An empty folder
  // holds nothing, not even "".
  const Case cases[] = {
      {"/", "/", true},           {"/", "/a/b", true},  // "/" holds every absolute path
      {"/", "a", false},          {"/", "", false},         {"/mnt", "/mnt", true}, {"/mnt", "/mnt/", true},
      {"/mnt", "/mnt/a/b", true}, {"/mnt", "/mnt2", false}, {"/mnt", "/mn", false}, {"/mnt", "/", false},
      {"/mnt/a", "/mnt", false},  {"/mnt", "mnt/a", false}, {"", "/a", false},      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderContains(c.folder, c.path), c.contains) << "\"" << c.folder << "\" / \"" << c.path << "\"";
  }
}

}  // namespace
}  // namespace quillfen
