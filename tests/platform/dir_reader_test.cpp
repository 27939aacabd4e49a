/*
 * Checks the folder listing and the per-entry stat against real entries made in a temporary tree.
 * The tests open the tree's root as a handle and read entries by name relative to it. The listing
 * gives a name, type and inode, while the stat adds size, identity and stamp. The last test
 * compares those with what ReadStampedFile returns for the same name, before and after a rename.
 */
#include "platform/dir_reader.h"
#include "platform/listed_file_check.h"
#include "platform/stamped_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::Identity;
using quillfen::testing::TempTree;

// Each kind of entry a folder lists, as the walk tells them apart: what the
// listing says it is, and whether it is a folder to enter (a link to one is not).
TEST(DirReaderTest, AListingTellsEachKindOfEntry) {
  TempTree tree;
  tree.File("file", 5);
  tree.Folder("folder");
  tree.Link("folder", "link to folder");
  // The target does not exist, so a read that followed this link would find nothing to classify;
  // kLink has to come from the entry itself.
  tree.Link("missing", "dangling link");
  ASSERT_EQ(::mkfifo(tree.Path("pipe").c_str(), 0600), 0);
  struct Expected {
    EntryType type;
    bool directory;
  };
  const std::map<std::string, Expected> expected{
      {"file", {EntryType::kFile, false}},           {"folder", {EntryType::kFolder, true}},
      {"link to folder", {EntryType::kLink, false}}, {"dangling link", {EntryType::kLink, false}},
      {"pipe", {EntryType::kOther, false}},
  };

  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  ASSERT_TRUE(folder.ok());
  DirListing listing;
  ASSERT_EQ(listing.Read(folder.native()), 0);
  std::map<std::string, DirEntry> listed;
  for (const DirEntry entry : listing) listed.emplace(std::string(entry.name), entry);
  // Five entries were made, so 7 are due. An extra entry shows up here alone, because the loop
  // below looks up just the expected names.
  EXPECT_EQ(listed.size(), expected.size() + 2);  // with "." and ".."
  for (const auto& [name, want] : expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(listed.count(name), 1u);
    const DirEntry& entry = listed.at(name);
    // A file system may leave the type out of its listing. The skip leaves the whole test at the
    // first such entry, so the names after it go unchecked.
    if (entry.type == EntryType::kUnknown) GTEST_SKIP() << "the file system does not tell entry types";
    EXPECT_EQ(entry.type, want.type);
    EXPECT_EQ(IsDirectory(folder.native(), entry), want.directory);
    EXPECT_EQ(entry.inode, Identity(tree.Path(name)).inode);
  }
}

TEST(DirReaderTest, AnEntryIsStatedAsItselfNeverThroughALink) {
  TempTree tree;
  tree.File("file", 5);
  tree.Link("file", "link");
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  ASSERT_TRUE(folder.ok());

  const auto file = StatEntry(folder.native(), "file");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes, 5u);
  EXPECT_TRUE(file->regular);
  EXPECT_EQ(file->identity, Identity(tree.Path("file")));

  // The link points at the regular file beside it, so a stat that followed it would report a
  // regular file with that file's identity, and the three checks below would fail.
  const auto link = StatEntry(folder.native(), "link");
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->regular);
  EXPECT_EQ(link->identity, Identity(tree.Path("link")));
  EXPECT_NE(link->identity, file->identity);

  EXPECT_FALSE(StatEntry(folder.native(), "gone"));
}

// The stamp the walk records is the one removal compares, read the same way
// (a link's own, a folder's too), and it survives a rename where the file
// system keeps birth times.
TEST(DirReaderTest, AnEntrysStampIsTheOneRemovalReads) {
  TempTree tree;
  tree.File("file", 5);
  tree.Link("file", "link");
  tree.Folder("folder");
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  ASSERT_TRUE(folder.ok());
  for (const char* name : {"file", "link", "folder"}) {
    SCOPED_TRACE(name);
    const auto walked = StatEntry(folder.native(), name);
    ASSERT_TRUE(walked);
    StampedFile read;
    ASSERT_EQ(ReadStampedFile(folder.native(), name, read), 0);
    ASSERT_TRUE(walked->stamp.known());
    EXPECT_EQ(walked->stamp, ListedStamp::Of(read.stamp));
    EXPECT_EQ(walked->identity, read.identity);
    EXPECT_TRUE(IsListedItem(read, walked->identity, walked->stamp, std::string_view(name) == "folder"));

    const std::string moved = std::string(name) + ".moved";
    ASSERT_EQ(::renameat(folder.native(), name, folder.native(), moved.c_str()), 0);
    ASSERT_EQ(ReadStampedFile(folder.native(), moved.c_str(), read), 0);
    EXPECT_TRUE(IsMovedListedItem(read, walked->identity, walked->stamp, std::string_view(name) == "folder"));
    // A rename leaves the birth time alone but may move the change time, so equal stamps are asked
    // for just when the stamp holds a birth time. IsMovedListedItem above has to accept either
    // kind.
    if (walked->stamp.birth()) {
      EXPECT_EQ(walked->stamp, ListedStamp::Of(read.stamp));
    }
  }
}

}  // namespace
}  // namespace quillfen
