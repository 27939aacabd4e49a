#include "platform/dir_reader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/file_identity.h"
#include "platform/windows/file_facts.h"
#include "platform/windows/wide_text.h"
#include "temp_tree.h"
#include "under_wine.h"

namespace quillfen {
namespace {

using testing::TempTree;

// Makes a link to a folder, as a junction stands in the way of a walk; false
// where none is there after (Wine 8 says it made one and makes nothing).
bool FolderLink(const TempTree& tree, const char* target, const char* name) {
  const std::wstring path = SystemPath(tree.Path(name));
  return CreateSymbolicLinkW(path.c_str(), WideFromUtf8(target).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
         GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::map<std::string, DirEntry> Listed(DirListing& listing, NativeHandle folder) {
  EXPECT_EQ(listing.Read(folder), 0);
  std::map<std::string, DirEntry> entries;
  for (const DirEntry entry : listing) entries.emplace(std::string(entry.name), entry);
  return entries;
}

// One call lists each entry's name in UTF-8, its type from its attributes,
// and the ID its own handle shows; the same handle lists again from the
// start.
TEST(WindowsDirListing, ListsNamesTypesAndIdsAsTheEntriesThemselvesShowThem) {
  const TempTree tree;
  tree.File("\xe5\x9e\x83\xe5\x9c\xbe.bak", 5);  // 垃圾.bak
  tree.File("readonly.obj", 2);
  ASSERT_TRUE(SetFileAttributesW(SystemPath(tree.Path("readonly.obj")).c_str(), FILE_ATTRIBUTE_READONLY));
  tree.Folder("\xe5\xad\x90");  // 子
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  ASSERT_TRUE(folder.ok());
  DirListing listing;
  for (int pass = 0; pass < 2; ++pass) {
    const auto entries = Listed(listing, folder.native());
    ASSERT_EQ(entries.size(), 5u) << pass;  // with "." and ".."
    EXPECT_EQ(entries.at("\xe5\x9e\x83\xe5\x9c\xbe.bak").type, EntryType::kFile);
    EXPECT_EQ(entries.at("readonly.obj").type, EntryType::kFile);
    EXPECT_EQ(entries.at("\xe5\xad\x90").type, EntryType::kFolder);
    EXPECT_EQ(entries.at(".").type, EntryType::kFolder);
    const FileHandle child = FileHandle::OpenChild(folder.native(), "\xe5\xad\x90");
    ASSERT_TRUE(child.ok());
    EXPECT_EQ(IdentityOf(child.native())->inode, entries.at("\xe5\xad\x90").inode);
    EXPECT_EQ(IdentityOf(child.native())->device, IdentityOf(folder.native())->device);
    EXPECT_TRUE(IsDirectory(folder.native(), entries.at("\xe5\xad\x90")));
  }
}

// A name Windows allows but UTF-16 does not pair up comes back as the very
// same code units through the listing's bytes.
TEST(WindowsDirListing, ALoneSurrogateNameOpensAgainFromItsListedBytes) {
  const TempTree tree;
  const std::wstring name = L"a\xD800z";
  const HANDLE made = CreateFileW((SystemPath(tree.root()) + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) {
    QUILLFEN_SKIP_UNDER_WINE("Wine keeps names as UTF-8 on Linux, which has no form for a lone surrogate");
    FAIL() << "Windows would not make the name: " << GetLastError();
  }
  CloseHandle(made);
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  DirListing listing;
  const auto entries = Listed(listing, folder.native());
  const std::string bytes = Utf8FromWide(name);
  ASSERT_EQ(entries.count(bytes), 1u);
  EXPECT_TRUE(StatEntry(folder.native(), bytes.c_str()).has_value());
}

// A reparse point is listed as a link whatever it points to, is no folder
// to the walk, and is refused when opened as one: it is never entered.
TEST(WindowsDirListing, AReparsePointIsALinkNeverOpenedAsAFolder) {
  const TempTree tree;
  tree.File("target/inside.obj", 1);
  if (!FolderLink(tree, "target", "link")) {
    // The Wine test of --list (tests/cli) shows Linux's links as reparse
    // points to a Windows walk instead.
    QUILLFEN_SKIP_UNDER_WINE("Wine 8's CreateSymbolicLinkW reports success and makes no link");
    FAIL() << "no symbolic link could be made: " << GetLastError();
  }
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  DirListing listing;
  const auto entries = Listed(listing, folder.native());
  ASSERT_EQ(entries.count("link"), 1u);
  EXPECT_EQ(entries.at("link").type, EntryType::kLink);
  EXPECT_FALSE(IsDirectory(folder.native(), entries.at("link")));
  errno = 0;
  EXPECT_FALSE(FileHandle::OpenChild(folder.native(), "link").ok());
  EXPECT_EQ(errno, ELOOP);
  const auto facts = StatEntry(folder.native(), "link");
  ASSERT_TRUE(facts.has_value());
  EXPECT_FALSE(facts->regular);
}

// What a listed file's own handle tells: its size, its stamp (its creation
// time, which a rename keeps), its last write in seconds, its links.
TEST(WindowsDirListing, StatEntryGivesTheFilesOwnFacts) {
  const TempTree tree;
  tree.File("a.obj", 4097);
  const std::wstring path = SystemPath(tree.Path("a.obj"));
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::int64_t written = (1'009'843'200LL + 11'644'473'600LL) * 10'000'000LL;  // 2002-01-01 UTC
  const FILETIME write{.dwLowDateTime = static_cast<DWORD>(written), .dwHighDateTime = static_cast<DWORD>(written >> 32)};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &write));
  FILETIME creation;
  ASSERT_TRUE(GetFileTime(file, &creation, nullptr, nullptr));
  CloseHandle(file);
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  const auto facts = StatEntry(folder.native(), "a.obj");
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->bytes, 4097u);
  EXPECT_TRUE(facts->regular);
  EXPECT_EQ(facts->links, 1u);
  EXPECT_EQ(facts->modified, 1'009'843'200);
  EXPECT_EQ(facts->stamp,
            StampOfCreation(static_cast<std::int64_t>((std::uint64_t{creation.dwHighDateTime} << 32) |
                                                      creation.dwLowDateTime)));
  EXPECT_TRUE(facts->stamp.birth());
  // A rename keeps the stamp and the identity.
  ASSERT_TRUE(MoveFileW(path.c_str(), SystemPath(tree.Path("b.obj")).c_str()));
  const auto moved = StatEntry(folder.native(), "b.obj");
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->stamp, facts->stamp);
  EXPECT_EQ(moved->identity, facts->identity);
  EXPECT_FALSE(StatEntry(folder.native(), "a.obj").has_value());
}

// A listed entry's facts come with the listing, no call of its own: the same
// as its own handle shows, but for its links, which no listing tells.
TEST(WindowsDirListing, AListedEntrysFactsAreWhatItsOwnHandleShows) {
  const TempTree tree;
  tree.File("a.obj", 70'000);
  tree.Folder("sub");
  const FileHandle folder = FileHandle::Open(tree.root().c_str());
  DirListing listing;
  const auto entries = Listed(listing, folder.native());
  for (const char* name : {"a.obj", "sub"}) {
    const auto listed = StatEntry(folder.native(), entries.at(name));
    const auto own = StatEntry(folder.native(), name);
    ASSERT_TRUE(listed && own) << name;
    EXPECT_EQ(listed->bytes, own->bytes) << name;
    EXPECT_EQ(listed->identity, own->identity) << name;
    EXPECT_EQ(listed->stamp, own->stamp) << name;
    EXPECT_EQ(listed->modified, own->modified) << name;
    EXPECT_EQ(listed->diskBytes, own->diskBytes) << name;
    EXPECT_EQ(listed->regular, own->regular) << name;
  }
  EXPECT_EQ(StatEntry(folder.native(), entries.at("a.obj"))->bytes, 70'000u);
}

// The file ID's 128 bits are its identity's 64 exactly where they fit, and
// both halves count where they do not.
TEST(WindowsFileFacts, FileIdsFoldExactlyWhereTheyFit) {
  EXPECT_EQ(FoldedFileId(0x0001'0000'0000'1234u, 0), 0x0001'0000'0000'1234u);
  EXPECT_NE(FoldedFileId(7, 1), FoldedFileId(7, 2));
  EXPECT_NE(FoldedFileId(7, 1), 7u);
  // Windows' epoch is 1601; the stamp's is 1970, and a time before it is
  // rounded down to whole seconds as on Linux.
  EXPECT_EQ(UnixSecondsOf(116'444'736'000'000'000), 0);
  EXPECT_EQ(UnixSecondsOf(116'444'736'000'000'000 - 1), -1);
  EXPECT_EQ(StampOfCreation(116'444'736'000'000'000 + 10), ListedStamp::Of(FileStamp::Time::kBirth, 0, 1000));
}

}  // namespace
}  // namespace quillfen
