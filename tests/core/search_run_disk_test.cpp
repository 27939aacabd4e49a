#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/private_mounts.h"
#include "core/removal_pass.h"
#include "core/result_list.h"
#include "core/search_run.h"
#include "core/selected_removal.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::TempTree;

// A file of `bytes` written for real, so that it takes blocks on disk (a
// TempTree file is a hole).
void Write(const std::string& path, std::size_t bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  const std::string data(bytes, 'q');
  ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  ::close(fd);
}

void Link(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  ASSERT_EQ(::link(from.c_str(), to.c_str()), 0) << to;
}

std::uint64_t DiskOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) std::abort();
  return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

// What `du -s --block-size=1` says the folder takes: its files, a file with
// several links once, and its folders' own blocks too.
std::uint64_t DuOf(const std::string& folder) {
  const std::string command = "du -s --block-size=1 '" + folder + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  unsigned long long blocks = 0;
  const int read = std::fscanf(pipe, "%llu", &blocks);
  ::pclose(pipe);
  return read == 1 ? blocks : 0;
}

// The folders' own blocks below and at `folder`, which du counts and a row does not.
std::uint64_t FoldersDisk(const std::string& folder) {
  std::uint64_t disk = DiskOf(folder);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_directory() && !entry.is_symlink()) disk += DiskOf(entry.path());
  }
  return disk;
}

SearchOutcome Search(const std::string& start, const std::string& masks) {
  const SearchRequest request{.startFolder = start, .custom = true, .customText = masks};
  LiveSearchOptions live;
  const std::atomic<bool> never{false};
  return RunSearch(request, live, never, never, {});
}

std::size_t RowOf(const ResultList& list, const std::string& path) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.Path(i) == path) return i;
  }
  ADD_FAILURE() << "no row " << path;
  return 0;
}

// Many small files, a sparse one and a plain one: each row's disk usage is
// its blocks, a folder row's that of everything inside as du counts it.
TEST(SearchDisk, EachRowTakesItsBlocksAsDuCountsThem) {
  TempTree tree;
  for (int i = 0; i < 150; ++i)
    Write(tree.Path("node_modules/p" + std::to_string(i % 7) + "/f" + std::to_string(i)), 10 + 37 * (i % 9));
  Write(tree.Path("node_modules/big"), 70'000);
  Link(tree.Path("node_modules/big"), tree.Path("node_modules/p0/big-again"));  // counted once
  Write(tree.Path("plain.o"), 5000);
  {
    const int fd = ::open(tree.Path("hole.o").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "x", 1, 0), 1);
    ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
    ::close(fd);
  }
  const std::uint64_t du = DuOf(tree.Path("node_modules"));
  if (du == 0) GTEST_SKIP() << "du did not answer";

  SearchOutcome outcome = Search(tree.root(), "node_modules/;*.o");
  ResultList list;
  list.Adopt(std::move(outcome.rows));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.Disk(RowOf(list, tree.Path("node_modules/"))), du - FoldersDisk(tree.Path("node_modules")));
  EXPECT_EQ(list.Disk(RowOf(list, tree.Path("plain.o"))), DiskOf(tree.Path("plain.o")));
  const std::size_t hole = RowOf(list, tree.Path("hole.o"));
  EXPECT_EQ(list.Bytes(hole), std::uint64_t{64} << 20);
  EXPECT_EQ(list.Disk(hole), DiskOf(tree.Path("hole.o")));
  EXPECT_LT(list.Disk(hole), std::uint64_t{1} << 20);
  // Nothing here has a link outside the rows: all of it frees.
  list.SelectAll();
  const RowCount all = list.SelectedRowCount();
  EXPECT_EQ(all.disk, all.freed);
  EXPECT_EQ(all.disk, list.Disk(0) + list.Disk(1) + list.Disk(2));
}

// A file with several links frees its blocks only when every link of it is
// among the rows removed, once, wherever the links lie.
TEST(SearchDisk, AFileWithLinksElsewhereFreesNothing) {
  TempTree tree;
  Write(tree.Path("node_modules/kept"), 20'000);
  Link(tree.Path("node_modules/kept"), tree.Path("outside.o"));  // a row of its own
  Link(tree.Path("node_modules/kept"), tree.Path("not-listed"));  // no row at all
  Write(tree.Path("node_modules/pair"), 30'000);
  Link(tree.Path("node_modules/pair"), tree.Path("node_modules/deep/pair-again"));
  Write(tree.Path("node_modules/own"), 3000);
  Write(tree.Path("p.o"), 9000);
  Link(tree.Path("p.o"), tree.Path("q.o"));
  SearchOutcome outcome = Search(tree.root(), "node_modules/;*.o");
  ResultList list;
  list.Adopt(std::move(outcome.rows));
  ASSERT_EQ(list.size(), 4u);

  const std::uint64_t kept = DiskOf(tree.Path("outside.o")), pair = DiskOf(tree.Path("node_modules/pair"));
  const std::uint64_t own = DiskOf(tree.Path("node_modules/own")), p = DiskOf(tree.Path("p.o"));
  const std::string folder = tree.Path("node_modules/");
  EXPECT_EQ(list.Disk(RowOf(list, folder)), kept + pair + own);
  struct Case {
    std::vector<std::string> rows;
    std::uint64_t disk;
    std::uint64_t freed;
  };
  const Case cases[] = {
      {{folder}, kept + pair + own, pair + own},
      {{tree.Path("outside.o")}, kept, 0},
      {{folder, tree.Path("outside.o")}, 2 * kept + pair + own, pair + own},  // a third link is elsewhere
      {{tree.Path("p.o")}, p, 0},
      {{tree.Path("p.o"), tree.Path("q.o")}, 2 * p, p},
      {{folder, tree.Path("p.o"), tree.Path("q.o")}, kept + pair + own + 2 * p, pair + own + p},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rows));
    list.SelectNone();
    for (const std::string& row : c.rows) {
      const std::size_t i = RowOf(list, row);
      list.SetSelectedRange(i, i + 1, true);
    }
    const RowCount selected = list.SelectedRowCount();
    EXPECT_EQ(selected.disk, c.disk);
    EXPECT_EQ(selected.freed, c.freed);
    EXPECT_EQ(SelectedRemovalSize(list).freed, c.freed);
  }
  // The list's own total: p.o and q.o are both rows, "kept" has a link elsewhere.
  EXPECT_EQ(list.Count().freed, pair + own + p);
}

// What a permanent pass is said to free is what the file system gains, to
// within a block per file. Measured on a tmpfs of the test's own, which
// nothing else writes to while it runs.
TEST(SearchDisk, APermanentPassFreesWhatItSaidItWould) {
  if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
  TempTree home;
  TempTree tree;
  tree.Folder("fs");
  if (::mount("tmpfs", tree.Path("fs").c_str(), "tmpfs", 0, "size=64m") != 0) GTEST_SKIP() << "cannot mount: " << errno;
  const std::string root = tree.Path("fs");  // a search starts from a folder written with its '/'
  std::size_t files = 0;
  for (int i = 0; i < 120; ++i, ++files) Write(root + "/build/f" + std::to_string(i) + ".o", 100 + 611 * (i % 13));
  for (int i = 0; i < 80; ++i, ++files) Write(root + "/node_modules/m/x" + std::to_string(i), 1 + 5003 * (i % 5));
  // Larger than the slack below: counting it as freed would show.
  Write(root + "/node_modules/linked", 4 << 20);
  Link(root + "/node_modules/linked", root + "/kept-elsewhere");
  Write(root + "/hole.o", 1);
  ASSERT_EQ(::truncate((root + "/hole.o").c_str(), 32 << 20), 0);
  files += 2;

  SearchOutcome outcome = Search(root + "/", "node_modules/;*.o");
  ResultList list;
  list.Adopt(std::move(outcome.rows));
  list.SelectAll();
  const RemovalSize predicted = SelectedRemovalSize(list);
  ASSERT_GT(predicted.freed, 100'000u);
  EXPECT_LT(predicted.freed, predicted.disk);  // "linked" stays on through its other name
  struct statvfs before {}, after {};
  ASSERT_EQ(::statvfs(root.c_str(), &before), 0);
  const std::atomic<bool> stop{false};
  SelectedRemoval pass = RemoveSelected(
      list, false, ListedFileRemoval(root + "/", testing::Identity(root), home.Path("state")), &stop, {});
  if (pass.outcome.failure) {
    const auto* error = std::get_if<RemovalError>(&pass.outcome.failure->error);
    FAIL() << pass.outcome.failure->path << ": " << (error ? static_cast<int>(error->cause) : -1) << " "
           << (error ? error->code : 0);
  }
  ASSERT_EQ(::statvfs(root.c_str(), &after), 0);
  const auto freeBytes = [](const struct statvfs& fs) { return static_cast<std::uint64_t>(fs.f_bfree) * fs.f_frsize; };
  const std::uint64_t measured = freeBytes(after) - freeBytes(before);
  const std::uint64_t slack = files * before.f_frsize;  // a block per file
  EXPECT_LE(measured, predicted.freed + slack) << "predicted " << predicted.freed;
  EXPECT_GE(measured + slack, predicted.freed) << "predicted " << predicted.freed;
  EXPECT_TRUE(std::filesystem::exists(root + "/kept-elsewhere"));
  ::umount2(root.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace quillfen
