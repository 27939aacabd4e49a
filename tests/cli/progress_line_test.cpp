#include "cli/progress_line.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace quillfen {
namespace {

std::string Written(int fd) {
  std::string text(4096, '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

TEST(ProgressLine, RewritesOneLineAndTakesItAway) {
  const int fd = ::memfd_create("err", MFD_CLOEXEC);
  {
    ProgressLine line(fd, true);
    SearchProgress search;
    search.foldersRead = 2;
    search.filesFound = 3;
    search.bytesFound = 1536;
    line.ShowSearch(search);
    line.Clear();
    // The last file of a pass is always shown, however soon it comes.
    line.ShowRemoval({.done = 4, .total = 4, .bytesDone = 10, .bytesTotal = 10}, PassSummary::Kind::Trashed);
  }  // and the line goes with the progress
  EXPECT_EQ(Written(fd),
            "\r搜尋中：已讀取 2 個資料夾，找到 3 個檔案，1.5 KB\x1b[K\r\x1b[K"
            "\r丟到資源回收筒中：4 / 4 個檔案，10 B / 10 B\x1b[K\r\x1b[K");
  ::close(fd);
}

TEST(ProgressLine, OffWritesNothing) {
  const int fd = ::memfd_create("err", MFD_CLOEXEC);
  {
    ProgressLine line(fd, false);
    line.ShowSearch({});
    line.ShowRemoval({.done = 1, .total = 1, .bytesDone = 0, .bytesTotal = 0}, PassSummary::Kind::Deleted);
  }
  EXPECT_EQ(Written(fd), "");
  ::close(fd);
}

}  // namespace
}  // namespace quillfen
