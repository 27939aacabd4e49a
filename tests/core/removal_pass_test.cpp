/*
 * Runs removal passes over a result list and checks what leaves the disk, what leaves the list and
 * what the outcome reports. Items are taken from the selected rows, RemoveItems works through them
 * and fills a RemovalOutcome as it goes, and the row indices in `gone` then decide which rows are
 * dropped. The fixture tests delete or trash real files in temporary trees. The plain tests pass
 * in a fake remover, so that failures, stops, throws and group announcements happen at a chosen
 * call. The list keeps its rows until the pass has ended, so row indices stay valid throughout.
 */
#include "core/removal_pass.h"
#include "core/selected_removal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "list_fixture.h"
#include "platform/removal_errors.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::Fill;
using quillfen::testing::Flags;
using quillfen::testing::ListedFile;
using quillfen::testing::Paths;
using quillfen::testing::SelectPaths;
using quillfen::testing::TempTree;

// The pass as the controller runs it: the selected rows' files from the top
// down, then the rows of the files gone leave the list in one step, also
// when `remove` throws.
RemovalOutcome Pass(ResultList& list, bool recycle, const PassRemover& remove,
                    const std::atomic<bool>* stop = nullptr) {
  const std::vector<RemovalItem> items = SelectedItems(list);
  // Declared outside the try block because RemoveItems fills it file by file: after a throw, the
  // handler still reads which rows had gone by then.
  RemovalOutcome outcome;
  try {
    RemoveItems(items, recycle, remove, stop, nullptr, outcome);
  } catch (...) {
    // The rows must go before the rethrow. If the second of three calls throws, `gone` holds only
    // the first row, and the list ends up with the other two.
    DropRemoved(list, items, outcome.gone);
    throw;
  }
  DropRemoved(list, items, outcome.gone);
  return outcome;
}

// Real files below a start folder, removed by the remover a search's rows get.
class RemovalPassTest : public ::testing::Test {
 protected:
  // setenv acts on the whole process and replaces an earlier value. The freedesktop home trash
  // lies below XDG_DATA_HOME, so the tests point it into `home_`.
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    // Must be set before Remover() is called, which reads both the path and the identity of the
    // start folder.
    start_ = tree_.root();
  }
  // Creates a one-byte file and reads its identity afterwards, so the listed facts match what is
  // on disk. A file made again under the same name needs a new call, since its identity may
  // differ.
  ListedFile MakeFile(const std::string& name) {
    tree_.File(name, 1);
    const std::string path = tree_.Path(name);
    return {.path = path, .bytes = 1, .identity = testing::Identity(path)};
  }
  static bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
  // With a journal, as the window's passes keep one.
  PassRemover Remover() const { return ListedFileRemoval(start_, testing::Identity(start_), home_.Path("state")); }

  // Trash and journal state live in a tree of their own, outside the start folder whose files the
  // tests list and count.
  TempTree home_;
  TempTree tree_;
  std::string start_;
  ResultList list_;
};

TEST_F(RemovalPassTest, RemovesSelectedFilesAndDropsTheirRows) {
  for (const bool recycle : {false, true}) {
    SCOPED_TRACE(recycle ? "to the trash" : "for good");
    // Made anew in each round, because the round before removed three of them. The last name holds
    // 0xFF and 0xFE, which never occur in UTF-8, so the path has to travel as raw bytes from the
    // list to the remover.
    const ListedFile a = MakeFile("a.bak"), b = MakeFile("b.bak"), c = MakeFile("sub/c.obj"),
                     odd = MakeFile("\xFF\xFEq\xE4.bak");
    Fill(list_, {a, b, c, odd});
    SelectPaths(list_, {a.path, c.path, odd.path});
    const RemovalOutcome outcome = Pass(list_, recycle, Remover());
    EXPECT_EQ(outcome.removed, 3u);
    EXPECT_FALSE(outcome.failure.has_value());
    EXPECT_FALSE(Exists(a.path));
    EXPECT_FALSE(Exists(c.path));
    EXPECT_FALSE(Exists(odd.path));
    EXPECT_TRUE(Exists(b.path));
    EXPECT_EQ(Paths(list_), (std::vector<std::string>{b.path}));
    EXPECT_EQ(list_.SelectedCount(), 0u);
    // `trashed` has an entry for each row gone in both modes; when deleting for good the entries
    // are null.
    ASSERT_EQ(outcome.trashed.size(), 3u);
    for (const auto& placement : outcome.trashed) EXPECT_EQ(placement != nullptr, recycle);
  }
}

// Rows are taken from the top: a is deleted, b fails with ENOENT, and c is not tried.
TEST_F(RemovalPassTest, AFileGoneBehindTheListsBackStopsThePass) {
  const ListedFile a = MakeFile("a"), b = MakeFile("b"), c = MakeFile("c");
  Fill(list_, {a, b, c});
  list_.SelectAll();
  // Unlinked after the list was filled and selected, so the row for b still stands when the pass
  // reaches it.
  ASSERT_EQ(::unlink(b.path.c_str()), 0);
  const RemovalOutcome outcome = Pass(list_, false, Remover());
  EXPECT_EQ(outcome.removed, 1u);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->path, b.path);
  EXPECT_EQ(std::get<RemovalError>(outcome.failure->error),
            testing::Failure(RemovalAction::kDelete, b.path, RemovalCause::kSystem, ENOENT));
  // The failed row stays beside the untried one, and both keep their selection.
  EXPECT_EQ(Paths(list_), (std::vector<std::string>{b.path, c.path}));
  EXPECT_EQ(Flags(list_), (std::vector<bool>{true, true}));
  EXPECT_FALSE(Exists(a.path));
  EXPECT_TRUE(Exists(c.path));
}

// One search keeps a path once however many masks list it: its rows share
// the pointer. The second row of a file the pass removed goes with it,
// counted once; a different name of the same file (a hard link) is its own file.
TEST_F(RemovalPassTest, AFileListedTwiceGoesOnceWithBothRows) {
  for (const bool recycle : {false, true}) {
    SCOPED_TRACE(recycle ? "to the trash" : "for good");
    const ListedFile a = MakeFile("a.c~"), b = MakeFile("b.c~");
    const std::string link = tree_.Path("b-link.c~");
    ASSERT_EQ(::link(b.path.c_str(), link.c_str()), 0);
    // Rows 0 and 1 take their path from the same string, so they share its pointer. Rows 2 and 3
    // share an identity but not a path, and must therefore count as two files.
    const std::vector<RemovalItem> items = {
        {.row = 0, .path = a.path, .facts = {.bytes = 1, .identity = a.identity}},
        {.row = 1, .path = a.path, .facts = {.bytes = 1, .identity = a.identity}},
        {.row = 2, .path = b.path, .facts = {.bytes = 1, .identity = b.identity}},
        {.row = 3, .path = link, .facts = {.bytes = 1, .identity = b.identity}},
    };
    std::vector<RemovalProgress> seen;
    RemovalOutcome outcome;
    RemoveItems(
        items, recycle, Remover(), nullptr, [&](const RemovalProgress& now) { seen.push_back(now); }, outcome);
    // The streamed text is evaluated only when the expectation fails, so the empty optional is not
    // read on success.
    EXPECT_FALSE(outcome.failure.has_value()) << std::get<RemovalError>(outcome.failure->error);
    EXPECT_EQ(outcome.gone, (std::vector<std::size_t>{0, 1, 2, 3}));
    // Four rows but three files of one byte each: the repeated row adds nothing to files or bytes,
    // and the progress totals below leave it out too.
    EXPECT_EQ(outcome.count, (RowCount{.files = 3, .folders = 0, .bytes = 3}));
    ASSERT_EQ(outcome.trashed.size(), 4u);
    EXPECT_EQ(outcome.trashed[1], nullptr);  // nothing of its own to undo
    EXPECT_EQ(outcome.trashed[3] != nullptr, recycle);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().done, 3u);
    EXPECT_EQ(seen.back().total, 3u);
    EXPECT_FALSE(Exists(a.path) || Exists(b.path) || Exists(link));
  }
}

// Rows known not to go are skipped and counted; a failure ends the pass,
// or with keepGoing is kept in order while the pass goes on.
TEST(RemovalPass, SkipsRowsKnownUnremovableAndKeepGoingGoesPastFailures) {
  struct Case {
    bool keepGoing;
    std::vector<std::size_t> gone;
    std::vector<std::string> failed;
  };
  // Without keepGoing, a goes, b is skipped and c ends the pass, which leaves row 0 gone. With it,
  // rows 0, 3 and 5 go while c and e are kept as failures.
  for (const Case& c : {Case{false, {0}, {"/r/c"}}, Case{true, {0, 3, 5}, {"/r/c", "/r/e"}}}) {
    SCOPED_TRACE(c.keepGoing);
    std::vector<RemovalItem> items;
    // Row and inode both take the vector's size before the push, so they run from 0 to 5 and
    // `gone` can be compared with plain indices.
    for (const char* path : {"/r/a", "/r/b/", "/r/c", "/r/d", "/r/e", "/r/f"})
      items.push_back(
          {.row = items.size(), .path = path, .facts = {.bytes = 1, .identity = {.device = 1, .inode = items.size()}}});
    items[1].folder = true;
    items[1].files = 4;
    items[1].unremovable = Unremovable::MountInside;
    std::vector<std::string> calls;
    // A default RemovalResult means success; setting a cause in its error is what makes the call a
    // failure.
    const auto remove = [&](const RemovalItem& item, bool) {
      calls.emplace_back(item.path);
      RemovalResult result;
      if (item.path == "/r/c" || item.path == "/r/e") result.error.cause = RemovalCause::kNotListedFile;
      return result;
    };
    RemovalOutcome outcome;
    RemoveItems(items, false, remove, nullptr, nullptr, outcome, c.keepGoing);
    EXPECT_EQ(outcome.gone, c.gone);
    // Counts the row, not the four files inside it. Row 1 comes before the first failure, so the
    // number is the same in both cases.
    EXPECT_EQ(outcome.skipped, 1u);
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "/r/b/"), calls.end());  // never tried
    std::vector<std::string> failed;
    // The first failure is held apart from the later ones; joined in this order they give the
    // order of the pass.
    if (outcome.failure) failed.push_back(outcome.failure->path);
    for (const RemovalFailure& failure : outcome.laterFailures) failed.push_back(failure.path);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(outcome.count.files, c.gone.size());
  }
}

TEST(RemovalPass, EveryFileGoesInTheModeThePassStartedWithAndTrashPlacesAreKept) {
  for (const bool recycle : {true, false}) {
    ResultList list;
    Fill(list, {{.path = "/r/a", .bytes = 1}, {.path = "/r/b", .bytes = 1}, {.path = "/r/c", .bytes = 1}});
    list.SelectAll();
    std::vector<std::pair<std::string, bool>> calls;
    const auto remove = [&](const RemovalItem& item, bool mode) {
      // Logged before the result is built, because the trash name below is made from the path of
      // the latest call.
      calls.emplace_back(std::string(item.path), mode);
      RemovalResult result;
      if (mode)
        result.trashed = std::make_shared<TrashPlacement>(TrashPlacement{nullptr, "t" + calls.back().first, {}, {}});
      return result;
    };
    const RemovalOutcome outcome = Pass(list, recycle, remove);
    EXPECT_EQ(outcome.removed, 3u);
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::string, bool>>{{"/r/a", recycle}, {"/r/b", recycle}, {"/r/c", recycle}}));
    ASSERT_EQ(outcome.trashed.size(), 3u);
    // `trashed` runs parallel to the calls: the entry at i must carry the name made for call i,
    // such as "t/r/b" for the second.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(outcome.trashed[i] != nullptr, recycle);
      if (recycle) {
        EXPECT_EQ(outcome.trashed[i]->trashName, "t" + calls[i].first);
      }
    }
    EXPECT_TRUE(list.empty());
  }
}

TEST(RemovalPass, EndsAtAFailureOrAStopAndKeepsTheRestSelected) {
  // `failAt`, `stopAt`: the call (from 0) that fails, or during which stop is pressed.
  struct Case {
    // SIZE_MAX means not at all, since the call counter does not get that far.
    std::size_t failAt, stopAt;
    // A failing call is not counted, but one during which stop is pressed still finishes and is:
    // failAt 7 gives 7, stopAt 399 gives 400.
    std::size_t removed;
    bool failed, stopped;
  };
  const Case cases[] = {
      {SIZE_MAX, SIZE_MAX, 1000, false, false}, {0, SIZE_MAX, 0, true, false}, {7, SIZE_MAX, 7, true, false},
      {400, SIZE_MAX, 400, true, false},        {SIZE_MAX, 0, 1, false, true}, {SIZE_MAX, 399, 400, false, true},
  };
  const std::size_t count = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE("fail at " + std::to_string(c.failAt) + ", stop at " + std::to_string(c.stopAt));
    std::vector<ListedFile> files;
    // 7919 and 2000 have no common factor, so each number below 2000 appears exactly once, in
    // scattered order: 0, 1919, 1838 and so on.
    for (std::size_t i = 0; i < count; ++i)
      files.push_back({.path = "/r/" + std::to_string(i * 7919 % count), .bytes = 1});
    ResultList list;
    Fill(list, files);
    // Every other row selected from row 2 on, and the last one: 1000 rows.
    std::vector<bool> selected(count, false);
    // Rows 2 to 1998 make 999; the last row, 1999, brings the selection to 1000.
    for (std::size_t i = 2; i < count; i += 2) selected[i] = true;
    selected[count - 1] = true;
    for (std::size_t i = 0; i < count; ++i) list.SetSelectedRange(i, i + 1, selected[i]);
    ASSERT_EQ(list.SelectedCount(), 1000u);

    // What removing the first `removed` selected rows one by one would leave.
    std::vector<std::string> expectedPaths;
    std::vector<bool> expectedFlags;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
      // `seen` grows only on selected rows, because the left side is tested first. With 7 removed,
      // rows 2 to 14 are left out and row 16 is the first selected one kept.
      if (selected[i] && seen++ < c.removed) continue;
      expectedPaths.push_back(files[i].path);
      expectedFlags.push_back(selected[i]);
    }

    std::atomic<bool> stop{false};
    std::size_t calls = 0;
    const RemovalOutcome outcome = Pass(
        list, false,
        [&](const RemovalItem&, bool) {
          // The counter is raised only in the return below, so both comparisons see the same call
          // index. The call that sets stop still returns success.
          if (calls == c.stopAt) stop = true;
          return calls++ == c.failAt ? RemovalResult{.error = testing::Failure(RemovalAction::kDelete, "failed",
                                                                               RemovalCause::kSystem, EIO)}
                                     : RemovalResult{};
        },
        &stop);
    EXPECT_EQ(outcome.removed, c.removed);
    EXPECT_EQ(outcome.failure.has_value(), c.failed);
    EXPECT_EQ(outcome.stopped, c.stopped);
    EXPECT_EQ(Paths(list), expectedPaths);
    EXPECT_EQ(Flags(list), expectedFlags);
  }
}

// A folder row below the start folder, with `files` files of 10 bytes, and
// a file row beside it.
class FolderRowPassTest : public RemovalPassTest {
 protected:
  // Lists the folder between two one-byte files, so a pass has work before and after it. The
  // stated 3 inner folders match the disk only when `files` is at least 3, as files are spread by
  // i % 3.
  void FillWithFolder(std::uint64_t files) {
    for (std::uint64_t i = 0; i < files; ++i) tree_.File("junk/" + std::to_string(i % 3) + "/" + std::to_string(i), 10);
    const ListedFile before = MakeFile("a.bak");
    const ListedFile folder{
        .path = tree_.Path("junk/"), .bytes = files * 10, .identity = testing::Identity(tree_.Path("junk"))};
    const ListedFile after = MakeFile("z.bak");
    ResultRows rows = testing::MakeRows({before, folder, after});
    // The contents are keyed by the path as stored in the row, not by the local string. `folders`
    // counts only those inside; the row itself is added when a pass counts.
    rows.folders.Add(rows.rows[1].path, {.bytes = files * 10, .files = files, .folders = 3, .holdsMount = false});
    rows.folders.Seal();
    list_.Adopt(std::move(rows));
    list_.SelectAll();
    folder_ = folder.path;
  }
  std::string folder_;
};

TEST_F(FolderRowPassTest, ProgressCountsTheFilesInsideAndTheFolderGoesWhole) {
  FillWithFolder(30);
  std::vector<RemovalProgress> seen;
  const std::vector<RemovalItem> items = SelectedItems(list_);
  // Stops the test here if the count is wrong, before items[1] is indexed.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[1].folder);
  EXPECT_EQ(items[1].files, 30u);
  RemovalOutcome outcome;
  RemoveItems(
      items, false, Remover(), nullptr, [&](const RemovalProgress& now) { seen.push_back(now); }, outcome);
  EXPECT_FALSE(outcome.failure.has_value()) << outcome.failure->error;
  // `removed` counts rows, while `count` below also covers what lay inside: 30 + 2 files and 30 *
  // 10 + 2 bytes.
  EXPECT_EQ(outcome.removed, 3u);
  EXPECT_EQ(outcome.count, (RowCount{.files = 32, .folders = 4, .bytes = 302}));  // the row and 3 inside
  EXPECT_FALSE(Exists(folder_));
  // One report per file, inside the folder too, never going back or past the totals.
  ASSERT_EQ(seen.size(), 1u + 30u + 1u + 1u);
  // There are 33 reports for 32 files, so neighbouring reports may carry equal counts.
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_LE(seen[i - 1].done, seen[i].done);
    EXPECT_LE(seen[i - 1].bytesDone, seen[i].bytesDone);
  }
  EXPECT_EQ(seen.back().done, 32u);
  EXPECT_EQ(seen.back().total, 32u);
  EXPECT_EQ(seen.back().bytesDone, 302u);
  EXPECT_EQ(seen.back().bytesTotal, 302u);
  EXPECT_EQ(seen[14].done, 15u);  // the first row and 14 files inside
}

TEST_F(FolderRowPassTest, AStopInsideTheFolderKeepsItsRowAndCountsWhatWent) {
  FillWithFolder(30);
  std::atomic<bool> stop{false};
  // The pass only reports what it did; TakeRemoval below brings the list up to date with it.
  SelectedRemoval pass = RemoveSelected(list_, false, Remover(), &stop, [&](const RemovalProgress& now) {
    if (now.done == 11) stop = true;  // the first row, then 10 files inside
  });
  EXPECT_TRUE(pass.outcome.stopped);
  EXPECT_FALSE(pass.outcome.failure.has_value());
  // Only a.bak is a row gone whole. The 10 files removed inside the folder show up in the count
  // instead: 1 + 10 files, 1 + 100 bytes.
  EXPECT_EQ(pass.removed, 1u);
  EXPECT_EQ(pass.removedCount, (RowCount{.files = 11, .folders = 0, .bytes = 101}));
  // The directory iterator below throws on a missing folder, so the test must end here if it is
  // gone.
  ASSERT_TRUE(Exists(folder_));
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) left += !entry.is_directory();
  EXPECT_EQ(left, 20u);
  EXPECT_TRUE(Exists(tree_.Path("z.bak")));
  TakeRemoval(list_, pass);
  EXPECT_EQ(Paths(list_), (std::vector<std::string>{folder_, tree_.Path("z.bak")}));
  // The row stays with what is left in it, and says it is partly removed.
  const FolderContents* contents = list_.Folder(0);
  // With a.bak dropped, the folder is row 0. The pointer has to be checked before it is read.
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->files, 20u);
  EXPECT_EQ(contents->bytes, 200u);
  EXPECT_TRUE(contents->partlyRemoved);
  EXPECT_EQ(list_.Bytes(0), 200u);
  EXPECT_EQ(list_.SelectedBytes(), 201u);  // still selected, with z.bak
}

// Counted as a pass counts what went: a folder row is its files, and itself
// with the folders inside it; a row with a mount inside, which a pass skips, nothing.
TEST(SelectedRemovalSize, CountsFilesInsideFolderRowsAndTheFolderRows) {
  struct Case {
    const char* name;
    std::vector<std::string> selected;
    RemovalSize expected;
  };
  // The folder f gives 7 files and 2 + 1 folders, g gives no files and 1 folder: together 7, 4 and
  // 100 + 50 bytes. In the last case the 3 files and 9 bytes of m stay out, which leaves a alone.
  for (const Case& c : {Case{"files only", {"/r/a", "/r/b"}, {.files = 2, .folders = 0, .bytes = 3}},
                        Case{"folders only", {"/r/f/", "/r/g/"}, {.files = 7, .folders = 4, .bytes = 150}},
                        Case{"mixed", {"/r/a", "/r/f/"}, {.files = 8, .folders = 3, .bytes = 101}},
                        Case{"a mount inside", {"/r/a", "/r/m/"}, {.files = 1, .folders = 0, .bytes = 1}}}) {
    SCOPED_TRACE(c.name);
    ResultList list;
    ResultRows copy = testing::MakeRows({{.path = "/r/a", .bytes = 1},
                                         {.path = "/r/b", .bytes = 2},
                                         {.path = "/r/f/", .bytes = 100},
                                         {.path = "/r/g/", .bytes = 50},
                                         {.path = "/r/m/", .bytes = 9}});
    copy.folders.Add(copy.rows[2].path, {.bytes = 100, .files = 7, .folders = 2});
    // Only bytes are given; files and folders stay at zero, so the row adds just itself to the
    // folder count.
    copy.folders.Add(copy.rows[3].path, {.bytes = 50});
    copy.folders.Add(copy.rows[4].path, {.bytes = 9, .files = 3, .folders = 1, .holdsMount = true});
    copy.folders.Seal();
    list.Adopt(std::move(copy));
    SelectPaths(list, c.selected);
    const RemovalSize size = SelectedRemovalSize(list);
    EXPECT_EQ(size.files, c.expected.files);
    EXPECT_EQ(size.folders, c.expected.folders);
    EXPECT_EQ(size.bytes, c.expected.bytes);
  }
}

// Filling the list selects nothing, so the remover must not be called at all and both rows stay.
TEST(RemovalPass, NothingSelectedRemovesNothing) {
  ResultList list;
  Fill(list, {{.path = "/r/a", .bytes = 1}, {.path = "/r/b", .bytes = 2}});
  bool called = false;
  const RemovalOutcome outcome = Pass(list, false, [&](const RemovalItem&, bool) {
    called = true;
    return RemovalResult{};
  });
  EXPECT_FALSE(called);
  EXPECT_EQ(outcome.removed, 0u);
  EXPECT_FALSE(outcome.failure.has_value());
  EXPECT_EQ(list.size(), 2u);
}

TEST(RemovalPass, AnOutcomeKeptFileByFileTellsWhatIsGoneWhenRemoveThrows) {
  ResultList list;
  Fill(list, {{.path = "/r/a", .bytes = 1}, {.path = "/r/b", .bytes = 1}, {.path = "/r/c", .bytes = 1}});
  list.SelectAll();
  int calls = 0;
  EXPECT_THROW(Pass(list, false,
                    [&](const RemovalItem&, bool) -> RemovalResult {
                      // Throws on the second call, before b can be counted as gone, and c is not
                      // reached. Pass drops the row of a and lets the exception through.
                      if (++calls == 2) throw std::runtime_error("boom");
                      return {};
                    }),
               std::runtime_error);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/r/b", "/r/c"}));
  EXPECT_EQ(Flags(list), (std::vector<bool>{true, true}));
}

TEST(RemovalPass, EachGroupIsAnnouncedBeforeItsFirstFileAndAFailedAnnouncementMovesNothing) {
  // Two full groups and a short one of 5, so both a group boundary and an incomplete last group
  // are covered.
  const std::size_t count = 2 * kAnnouncedItems + 5;
  const RemovalError refusal =
      testing::Failure(RemovalAction::kDelete, "/r/journal", RemovalCause::kJournalFailed, EIO);
  // Empty means that no group is refused; 1 is the index of the second group.
  for (const std::optional<std::size_t> refused : {std::optional<std::size_t>{}, std::optional<std::size_t>{1}}) {
    SCOPED_TRACE(refused ? "the second group refused" : "all announced");
    ResultList list;
    std::vector<ListedFile> files;
    for (std::size_t i = 0; i < count; ++i) files.push_back({.path = "/r/" + std::to_string(1000000 + i), .bytes = 1});
    Fill(list, files);
    list.SelectAll();
    // What happened, in order: "a<first>+<size>" for an announcement, the index for a removal.
    std::vector<std::string> events;
    std::size_t removed = 0;
    const PassRemover remover(
        [&](const RemovalItem&, bool) {
          events.push_back(std::to_string(removed++));
          return RemovalResult{};
        },
        [&](std::span<const RemovalItem> upcoming, bool) {
          // Counts the announcements logged so far, which is this group's index; it must run
          // before its own event is pushed. Removal events start with a digit, so the letter tells
          // the two apart.
          const std::size_t groups = static_cast<std::size_t>(
              std::count_if(events.begin(), events.end(), [](const std::string& e) { return e[0] == 'a'; }));
          events.push_back("a" + std::to_string(removed) + "+" + std::to_string(upcoming.size()));
          // The list drops its rows only after the pass, so the number removed so far is still the
          // row index of the next file.
          EXPECT_EQ(upcoming.front().path, list.Path(removed));
          // An empty optional compares unequal to any number, so that run refuses nothing.
          return refused == groups ? RemovalResult{.error = refusal} : RemovalResult{};
        });
    const RemovalOutcome outcome = Pass(list, false, remover);
    std::vector<std::string> announcements;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i][0] != 'a') continue;
      announcements.push_back(events[i]);
      // Each announcement comes right before the removal of its first file.
      if (i + 1 < events.size()) {
        // Cuts the first index out of the event: "a1024+1024" has its plus sign at 5, which leaves
        // the 4 characters "1024".
        EXPECT_EQ(events[i + 1], events[i].substr(1, events[i].find('+') - 1));
      }
    }
    if (refused) {
      // The refused announcement is logged as well, but no removal and no third group follow it.
      EXPECT_EQ(announcements, (std::vector<std::string>{"a0+1024", "a1024+1024"}));
      // The first group had already gone when the second was refused, and it stays counted.
      EXPECT_EQ(outcome.removed, kAnnouncedItems);
      ASSERT_TRUE(outcome.failure.has_value());
      EXPECT_EQ(std::get<RemovalError>(outcome.failure->error), refusal);
    } else {
      EXPECT_EQ(announcements, (std::vector<std::string>{"a0+1024", "a1024+1024", "a2048+5"}));
      EXPECT_EQ(outcome.removed, count);
    }
  }
}

}  // namespace
}  // namespace quillfen
