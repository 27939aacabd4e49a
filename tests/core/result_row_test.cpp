/*
 * Checks that a row written into a PathStore by StoreRow gives back the exact size, identity,
 * stamp, times, disk usage and path it was given, including values too large or too odd for the
 * row's packed form. The first tests build rows by hand and read them back, some after the store
 * has been adopted by another or after the row's figures were changed. Later ones pass rows
 * through ResultList for totals and sorting, then through a real search over a temporary tree. In
 * the hand-built tests a PathStore has to stay alive while its rows are read, since the rows carry
 * no copy of it.
 */
#include "core/result_row.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/result_list.h"
#include "core/search_run.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::TempTree;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t k2106 = std::int64_t{1} << 32;  // 2106-02-07, the first second 32 bits miss

// Reads each figure both from the Facts() bundle and, where the row offers one, from its own field
// or accessor, so the two ways of reading cannot drift apart. The stamp is compared through
// Facts() alone. The text in what names the failing case, which matters because callers run this
// in loops.
void ExpectFacts(const ResultRow& row, const RowFacts& want, const std::string& what) {
  const RowFacts got = row.Facts();
  EXPECT_EQ(got.bytes, want.bytes) << what;
  EXPECT_EQ(row.bytes, want.bytes) << what;
  EXPECT_EQ(got.identity, want.identity) << what;
  EXPECT_EQ(row.Identity(), want.identity) << what;
  EXPECT_EQ(got.stamp, want.stamp) << what;
  EXPECT_EQ(got.modified, want.modified) << what;
  EXPECT_EQ(row.Modified(), want.modified) << what;
  EXPECT_EQ(got.disk, want.disk) << what;
  EXPECT_EQ(row.Disk(), want.disk) << what;
}

// Every fact comes back exactly as it went in, whether it packs into the row
// or not, and still once the store's blocks have moved to another store.
TEST(StoreRow, EveryFactReadsBackExactlyAtItsEdges) {
  const ListedStamp birth = ListedStamp::Of(FileStamp::Time::kBirth, 1'700'000'000, 123'456'789);
  const RowFacts usual{.bytes = 1234,
                       .identity = {.device = 0x803, .inode = 77},
                       .stamp = birth,
                       .modified = 1'700'000'000,
                       .disk = 4096};
  // Copies usual and lets the lambda alter the copy, so a case differs from the plain one only in
  // the fields it names.
  const auto with = [&](auto change) {
    RowFacts facts = usual;
    change(facts);
    return facts;
  };
  // A case that sets neither folder nor path is a plain file at /t/a.o.
  struct Case {
    std::string what;
    RowFacts facts;
    bool folder = false;
    std::string path = "/t/a.o";
  };
  // The cases sit on both sides of each limit. For times, k2106 - 2 is the last value expected to
  // pack, while k2106 - 1 must survive unpacked although it would still fit in 32 bits. Path
  // lengths step over 127 to 128, then 16384, then past 65536, and the longest is paired with a
  // time before 1970 so that a spilled path and an unpacked time meet in one row.
  const std::vector<Case> cases = {
      {.what = "usual", .facts = usual},
      {.what = "huge size", .facts = with([](RowFacts& f) { f.bytes = kMax; })},
      {.what = "folder row, disk beyond 32 bits of blocks",
       .facts = with([](RowFacts& f) {
         f.bytes = std::uint64_t{5} << 40;
         // In 512-byte units this is 5 * 2^31 + 3 = 10737418243 blocks, more than 32 bits hold.
         // The extra 1536 bytes show up any rounding in the wider form.
         f.disk = (std::uint64_t{5} << 40) + 1536;
       }),
       .folder = true,
       .path = "/t/box/"},
      {.what = "file, disk beyond 32 bits of blocks",
       .facts = with([](RowFacts& f) { f.disk = (std::uint64_t{1} << 41) + 4096; })},
      {.what = "disk not in 512-byte units", .facts = with([](RowFacts& f) { f.disk = 1000; })},
      {.what = "disk at the last packed value",
       .facts = with([](RowFacts& f) { f.disk = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} * 512; })},
      {.what = "1970 exactly", .facts = with([](RowFacts& f) { f.modified = 0; })},
      {.what = "a second before 1970", .facts = with([](RowFacts& f) { f.modified = -1; })},
      {.what = "long before 1970", .facts = with([](RowFacts& f) { f.modified = kUnknownModified + 1; })},
      {.what = "the last packed second", .facts = with([](RowFacts& f) { f.modified = k2106 - 2; })},
      {.what = "after 2106", .facts = with([](RowFacts& f) { f.modified = k2106 - 1; })},
      {.what = "far after 2106", .facts = with([](RowFacts& f) { f.modified = std::numeric_limits<std::int64_t>::max(); })},
      {.what = "unknown time", .facts = with([](RowFacts& f) { f.modified = kUnknownModified; })},
      {.what = "no stamp, change stamp",
       .facts = with([](RowFacts& f) { f.stamp = ListedStamp::Of(FileStamp::Time::kChange, -5, 999'999'999); })},
      {.what = "stamp never read", .facts = with([](RowFacts& f) { f.stamp = {}; })},
      {.what = "inode and device of 64 bits",
       .facts = with([](RowFacts& f) { f.identity = {.device = kMax, .inode = kMax - 1}; })},
      {.what = "empty path", .facts = usual, .path = ""},
      {.what = "path of 127 bytes", .facts = usual, .path = std::string(127, 'a')},
      {.what = "path of 128 bytes", .facts = usual, .path = std::string(128, 'b')},
      {.what = "path of 16384 bytes", .facts = usual, .path = std::string(16384, 'c')},
      {.what = "path beyond 64 KiB", .facts = usual, .path = std::string(70'000, 'd')},
      {.what = "path beyond a block, spilled",
       .facts = with([](RowFacts& f) { f.modified = -1; }),
       .path = std::string(300'000, 'e')},
  };
  PathStore store;
  std::vector<ResultRow> rows;
  for (const Case& c : cases) {
    rows.push_back(StoreRow(store, {.facts = c.facts, .folder = c.folder}, c.path));
    EXPECT_EQ(rows.back().folder, c.folder) << c.what;
  }
  // The adopting store already holds a path, so the blocks arrive in a store that is not empty.
  // The rows were made before the move and are not rebuilt, so they must still find their data
  // afterwards.
  PathStore adopted;
  adopted.Add("/before");
  adopted.Adopt(std::move(store));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(rows[i].Path(), cases[i].path) << cases[i].what;
    ExpectFacts(rows[i], cases[i].facts, cases[i].what);
  }
}

// A folder row's figures come once the walk is over, and need not fit.
TEST(StoreRow, AFolderRowTakesItsLaterFiguresExactly) {
  PathStore store;
  const RowFacts listed{.identity = {.device = 9, .inode = 5}, .modified = 100};
  ResultRow row = StoreRow(store, {.facts = listed, .folder = true}, "/t/node_modules/");
  // The copy has to be taken before the setters run; otherwise the last check would pass even if
  // the two rows shared nothing.
  const ResultRow twin = row;  // a second mask's row of the same folder
  // The size is a plain field of the row, while disk and time go through setters, which can reach
  // what lies outside the row. The disk figure 2^45 + 3 is no multiple of 512, so it cannot be
  // kept as a block count.
  row.bytes = kMax - 7;
  row.SetDisk((std::uint64_t{1} << 45) + 3);
  row.SetModified(k2106 + 99);
  ExpectFacts(row,
              {.bytes = kMax - 7,
               .identity = listed.identity,
               .stamp = {},
               .modified = k2106 + 99,
               .disk = (std::uint64_t{1} << 45) + 3},
              "folder");
  EXPECT_EQ(twin.Modified(), k2106 + 99);  // they share the record
}

// Rows on hundreds of file systems, met in turn: every identity exact, and
// the volumes' tables do not cost a block per change.
TEST(StoreRow, ManyVolumesInTurnKeepEveryIdentity) {
  PathStore store;
  std::vector<ResultRow> rows;
  std::vector<FileIdentity> identities;
  // Device numbers run 0 to 699 and start over, so neighbouring rows are never on the same device,
  // and row 700 returns to device 0 after 699 others.
  for (std::uint64_t i = 0; i < 3000; ++i) {
    // The shift binds tighter than the bar, so i = 5 gives inode (2 << 40) | 5. As i stays below
    // 3000 the two parts never overlap, and every inode is different and two thirds of them need
    // more than 32 bits.
    const FileIdentity identity{.device = i % 700, .inode = (i % 3) << 40 | i};
    identities.push_back(identity);
    rows.push_back(StoreRow(store, {.facts = {.identity = identity}}, "/mnt/m" + std::to_string(i % 700) + "/f"));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].Identity(), identities[i]) << i;
  // 8 MiB over 3000 rows is about 2796 bytes a row, paths included.
  EXPECT_LE(store.HeldBytes(), std::size_t{8} << 20);
}

// Times and disk usage that do not pack still sort and total exactly.
TEST(StoreRow, UnpackedFiguresSortAndTotalExactly) {
  const std::vector<std::int64_t> times = {k2106 + 5, -5,           1'600'000'000,       kUnknownModified,
                                           -100,      k2106 - 2,    kUnknownModified + 1, k2106 + 4,
                                           0,         k2106 - 1,    -1};
  // Matched to times by index, so both lists need the same length, here 11.
  const std::vector<std::uint64_t> disks = {1000, 4096, std::uint64_t{1} << 44, 0, 512, 7, 8192, 1, 3, 4096, 13};
  ResultRows rows;
  std::uint64_t disk = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    rows.rows.push_back(StoreRow(rows.paths, {.facts = {.bytes = i, .modified = times[i], .disk = disks[i]}},
                                 "/t/" + std::to_string(i)));
    disk += disks[i];
  }
  ResultList list;
  list.Adopt(std::move(rows));
  EXPECT_EQ(list.Count().disk, disk);
  list.SelectAll();
  EXPECT_EQ(list.SelectedRowCount().disk, disk);
  // Must come before the sort, because the figures taken off belong to the rows in the order they
  // were added. What stays selected adds up to 12824 bytes.
  list.SetSelectedRange(0, 3, false);
  EXPECT_EQ(list.SelectedRowCount().disk, disk - 1000 - 4096 - (std::uint64_t{1} << 44));
  list.SetSortColumn(SortColumn::kModified);
  // The times are all different, so the expected order has no ties and descending is the exact
  // reverse. An unknown time is sorted by its plain value, directly beside kUnknownModified + 1.
  for (const bool descending : {false, true}) {
    list.Sort(descending);
    std::vector<std::int64_t> want = times;
    std::sort(want.begin(), want.end());
    if (descending) std::reverse(want.begin(), want.end());
    std::vector<std::int64_t> got;
    for (std::size_t i = 0; i < list.size(); ++i) got.push_back(list.Facts(i).modified);
    EXPECT_EQ(got, want) << descending;
  }
}

// Sets access and modification time alike, on a link itself rather than its target. A failed
// ASSERT returns from this helper only; the calling test carries on.
void SetTime(const std::string& path, std::int64_t seconds) {
  const timespec times[2] = {{.tv_sec = seconds, .tv_nsec = 0}, {.tv_sec = seconds, .tv_nsec = 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Through the real search: files dated before 1970 and after 2106, a sparse
// file of a terabyte and a written one, and a folder row holding them, whose
// time is the newest inside; every row says what the file system says.
TEST(StoreRow, TheSearchListsFactsThatDoNotPackExactly) {
  TempTree tree;
  // The same four files are made at the root and in box/, so each listed root file has a twin
  // whose disk usage feeds the folder's total.
  for (const std::string folder : {"", "box/"}) {
    tree.File(folder + "old.o");
    tree.File(folder + "new.o");
    tree.File(folder + "huge.o", std::uint64_t{1} << 40);
    // O_CREAT makes the file but not its folder, so box/ has to exist by now from the files
    // created above.
    const int fd = ::open(tree.Path(folder + "written.o").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "0123456789", 10), 10);
    ::close(fd);
    SetTime(tree.Path(folder + "old.o"), -86'400 * 365);
    SetTime(tree.Path(folder + "new.o"), k2106 + 86'400);
  }
  struct stat newest {};
  // Setting the time can succeed while the file system stores a clamped value, so it is read back
  // before anything relies on it.
  ASSERT_EQ(::lstat(tree.Path("new.o").c_str(), &newest), 0);
  if (newest.st_mtime != k2106 + 86'400) GTEST_SKIP() << "the file system keeps no time after 2106";

  const SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = "*.o;box/"};
  LiveSearchOptions live;
  const std::atomic<bool> never{false};
  const SearchOutcome outcome = RunSearch(request, live, never, never, {});
  // Four files at the root match *.o and box/ gives one folder row; the files inside it get no
  // rows of their own.
  ASSERT_EQ(outcome.rows.rows.size(), 5u);
  std::uint64_t boxDisk = 0;
  for (const ResultRow& row : outcome.rows.rows) {
    const std::string path(row.Path());
    if (row.folder) continue;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    struct stat inBox {};
    // Cutting the root off the listed path leaves the file's name, which is then looked up under
    // box/.
    ASSERT_EQ(::lstat((tree.Path("box/") + path.substr(tree.root().size())).c_str(), &inBox), 0);
    boxDisk += static_cast<std::uint64_t>(inBox.st_blocks) * 512;
    // The stamp is passed back from the row itself, so this call does not test it; the check below
    // only asks that it was read.
    ExpectFacts(row,
                {.bytes = static_cast<std::uint64_t>(st.st_size),
                 .identity = {.device = st.st_dev, .inode = st.st_ino},
                 .stamp = row.Facts().stamp,
                 .modified = st.st_mtime,
                 .disk = static_cast<std::uint64_t>(st.st_blocks) * 512},
                path);
    EXPECT_TRUE(row.Facts().stamp.known()) << path;
  }
  const auto box = std::find_if(outcome.rows.rows.begin(), outcome.rows.rows.end(),
                                [](const ResultRow& row) { return row.folder != 0; });
  ASSERT_NE(box, outcome.rows.rows.end());
  // The sparse file counts with its full length of 2^40 bytes, the written one adds 10, and old.o
  // and new.o add nothing.
  EXPECT_EQ(box->bytes, (std::uint64_t{1} << 40) + 10);
  // The sum holds the blocks of the four files only, so the folder's own blocks must not be
  // counted.
  EXPECT_EQ(box->Disk(), boxDisk);
  EXPECT_EQ(box->Modified(), k2106 + 86'400);
}

}  // namespace
}  // namespace quillfen
