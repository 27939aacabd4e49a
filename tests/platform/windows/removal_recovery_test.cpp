#include "platform/removal_recovery.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/listed_file_check.h"
#include "platform/listed_file_remover.h"
#include "platform/trash_directory.h"
#include "platform/windows/recycle_bin.h"
#include "left_trash_journal.h"
#include "recycle_fixture.h"

namespace quillfen {
namespace {

class RemovalRecoveryTest : public RecycleFixture {
 protected:
  // The state folder, beside the searched one: the journals are no items.
  std::string State() const { return start_.substr(0, start_.size() - 1) + "-state"; }

  std::vector<std::string> Journals() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(SystemPath(State() + "/removal-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(Utf8FromWide(found.cFileName));
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  // A recovery whose store keeps the records it is handed (or refuses them).
  RecoveryReport Recover(std::vector<RecoveredTrashPass>& kept, bool keeps = true) const {
    return RecoverRemovals(State(), [&](const RecoveredTrashPass& pass) {
      kept.push_back(pass);
      return keeps;
    });
  }

  // A journal a trash pass killed after its commit leaves, naming each of
  // `relatives` as a search sees it now.
  void LeaveJournal(const std::vector<std::string>& relatives, FileIdentity start, bool recorded = false) const {
    std::vector<testing::JournalItem> items;
    for (const std::string& relative : relatives) {
      items.push_back({.relative = relative, .seen = Listed(relative)});
    }
    ASSERT_TRUE(testing::LeaveTrashJournal(State(), start_.substr(0, start_.size() - 1), start, items, recorded));
  }

  // Moves `relative` to the bin as the shell does for a pass.
  void Recycle(std::string_view relative) const {
    ASSERT_EQ(SendToRecycleBin(Path(relative)).cause, RemovalCause::kNone) << relative;
    ASSERT_FALSE(Exists(relative)) << relative;
  }
};

// The child that runs a trash pass and is killed in it, beside this program.
std::wstring ChildProgram() {
  std::wstring self(MAX_PATH * 4, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"quillfen_killed_trash_pass.exe";
}

// Runs the child on `args`; its exit status, or -1 when it cannot start.
int RunChild(const std::vector<std::string>& args) {
  std::wstring line = L"\"" + ChildProgram() + L"\"";
  for (const std::string& arg : args) line += L" \"" + WideFromUtf8(arg) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

// A pass killed as its fourth item was about to go leaves a journal that the
// next start turns into the record of exactly the three items that went, in
// their order, each placed for the undo to find in the bin and check; the
// items it never reached stay, unrecorded, and the journal goes.
TEST_F(RemovalRecoveryTest, AKilledPassIsRecordedWithTheItemsItMoved) {
  MakeFile("a.o", "12345");
  MakeFolder("build");
  MakeFile("build/inside.c");
  MakeFolder("子資料夾");
  MakeFile("子資料夾/物件.o", "物件");
  MakeFile("子資料夾/later.o");
  MakeFile("z.o");
  const std::vector<std::string> order = {"a.o", "build/", "子資料夾/物件.o", "子資料夾/later.o", "z.o"};
  std::vector<StampedFile> seen;
  std::vector<std::string> args = {State(), start_, "3"};
  for (const std::string& relative : order) {
    seen.push_back(Listed(relative));
    args.push_back(Path(relative));
  }
  ASSERT_EQ(RunChild(args), 9) << "the pass was not killed at its fourth item";
  ASSERT_EQ(Journals().size(), 1u);
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::string relative = order[i];
    if (relative.ends_with('/')) relative.pop_back();
    EXPECT_EQ(Exists(relative), i >= 3) << relative;
  }

  std::vector<RecoveredTrashPass> kept;
  const RecoveryReport report = Recover(kept);
  EXPECT_EQ(report.passes, 1u);
  EXPECT_TRUE(report.unreachable.empty());
  ASSERT_EQ(kept.size(), 1u);
  const RecoveredTrashPass& pass = kept[0];
  EXPECT_EQ(pass.startFolder, start_);
  EXPECT_EQ(pass.startIdentity, StartIdentity());
  ASSERT_EQ(pass.items.size(), 3u);
  const FileIdentity folders[] = {StartIdentity(), StartIdentity(), Listed("子資料夾").identity};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(order[i]);
    const RecoveredItem& item = pass.items[i];
    const bool folder = order[i].ends_with('/');
    EXPECT_EQ(item.listedPath, Path(order[i]));
    EXPECT_EQ(item.facts.identity, seen[i].identity);
    EXPECT_EQ(item.facts.stamp, ListedStamp::Of(seen[i].stamp));
    ASSERT_NE(item.placement, nullptr);
    EXPECT_EQ(item.placement->directory->path(), kShellRecycleBin);
    EXPECT_EQ(item.placement->file, seen[i].identity);
    EXPECT_EQ(item.placement->folder, folders[i]);
    EXPECT_EQ(item.placement->isFolder, folder);
    // What the undo compares with the item in the bin: its creation time,
    // and a file's size.
    ASSERT_TRUE(item.placement->stamp.has_value());
    EXPECT_TRUE(IsTrashedItem(seen[i], seen[i].identity, item.placement->stamp, folder));
  }
  EXPECT_EQ(pass.items[0].facts.bytes, 5u);
  EXPECT_TRUE(Journals().empty());
  kept.clear();
  EXPECT_EQ(Recover(kept).passes, 0u);
  EXPECT_TRUE(kept.empty());
}

// While a pass runs, its journal is locked: a start meanwhile leaves it
// alone, records nothing of it, and the journal goes when the pass ends.
TEST_F(RemovalRecoveryTest, ARunningPassesJournalIsNotTaken) {
  MakeFile("a.o");
  MakeFile("b.o");
  const StampedFile a = Listed("a.o");
  const StampedFile b = Listed("b.o");
  const std::string pathA = Path("a.o");
  const std::string pathB = Path("b.o");
  {
    ListedFileRemover remover(start_, StartIdentity());
    remover.UseJournal(State());
    const std::vector<ListedFile> upcoming = {
        {.path = pathA, .facts = {.identity = a.identity, .stamp = ListedStamp::Of(a.stamp)}},
        {.path = pathB, .facts = {.identity = b.identity, .stamp = ListedStamp::Of(b.stamp)}}};
    ASSERT_TRUE(remover.Announce(upcoming, true).ok());
    ASSERT_TRUE(remover.Remove(pathA, a.identity, true, std::nullopt, ListedStamp::Of(a.stamp)).ok());
    // Only what was announced, in its order.
    EXPECT_EQ(remover.Remove(Path("c.o"), b.identity, true).error.cause, RemovalCause::kNotInJournal);

    std::vector<RecoveredTrashPass> kept;
    EXPECT_EQ(Recover(kept).passes, 0u);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(Journals().size(), 1u);
  }
  EXPECT_TRUE(Journals().empty());
  EXPECT_TRUE(Exists("b.o"));
}

// A permanent pass keeps no journal: a delete by handle leaves nothing
// midway.
TEST_F(RemovalRecoveryTest, APermanentPassKeepsNoJournal) {
  MakeFile("a.o");
  const StampedFile a = Listed("a.o");
  ListedFileRemover remover(start_, StartIdentity());
  remover.UseJournal(State());
  const std::vector<ListedFile> upcoming = {{.path = Path("a.o"), .facts = {.identity = a.identity}}};
  ASSERT_TRUE(remover.Announce(upcoming, false).ok());
  ASSERT_TRUE(remover.Remove(Path("a.o"), a.identity, false, std::nullopt, ListedStamp::Of(a.stamp)).ok());
  EXPECT_TRUE(Journals().empty());
}

// What a journal names is recorded only where it left its place: an item
// still there as itself never moved; one whose name another file took, or
// whose folder is gone, did (the undo checks it in the bin). A record the
// store cannot keep leaves the journal for the next start.
TEST_F(RemovalRecoveryTest, OnlyItemsNoLongerInTheirPlaceAreRecorded) {
  MakeFile("stays.o");
  MakeFile("went.o");
  MakeFile("taken.o");
  MakeFolder("gone");
  MakeFile("gone/inner.o");
  LeaveJournal({"stays.o", "went.o", "taken.o", "gone/inner.o"}, StartIdentity());
  Recycle("went.o");
  Recycle("taken.o");
  MakeFile("taken.o", "another file");
  Recycle("gone");

  std::vector<RecoveredTrashPass> kept;
  EXPECT_EQ(Recover(kept, false).passes, 1u);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Journals().size(), 1u);  // not kept: tried again

  kept.clear();
  EXPECT_EQ(Recover(kept).passes, 1u);
  ASSERT_EQ(kept.size(), 1u);
  std::vector<std::string> recorded;
  for (const RecoveredItem& item : kept[0].items) recorded.push_back(item.listedPath);
  EXPECT_EQ(recorded, (std::vector<std::string>{Path("went.o"), Path("taken.o"), Path("gone/inner.o")}));
  EXPECT_EQ(kept[0].items[2].placement->folder, FileIdentity{});  // its folder is gone: the undo refuses
  EXPECT_TRUE(Journals().empty());
}

// A journal whose start folder is not the folder searched waits for it,
// recorded by no one; one whose pass recorded itself, or that names only
// items in place, is done with.
TEST_F(RemovalRecoveryTest, AJournalWaitsForItsStartFolderAndGoesWhenNothingIsLeft) {
  MakeFile("a.o");
  LeaveJournal({"a.o"}, {.device = 1, .inode = 2});
  Recycle("a.o");
  std::vector<RecoveredTrashPass> kept;
  RecoveryReport report = Recover(kept);
  EXPECT_EQ(report.unreachable, std::vector<std::string>{start_.substr(0, start_.size() - 1)});  // as written
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(Journals().size(), 1u);

  for (const bool recorded : {true, false}) {
    MakeFile("b.o");
    LeaveJournal({"b.o"}, StartIdentity(), recorded);
    if (recorded) Recycle("b.o");
    report = Recover(kept);
    EXPECT_EQ(report.passes, 1u) << recorded;
    EXPECT_TRUE(report.unreachable.empty()) << recorded;
    EXPECT_TRUE(kept.empty()) << recorded;
    EXPECT_TRUE(Journals().empty()) << recorded;
  }
}

}  // namespace
}  // namespace quillfen
