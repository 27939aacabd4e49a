#include "platform/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;

// What the scripted write below does on each call: -1 with that errno, or
// take at most that many bytes (0 takes none). Past the script it takes all.
struct Step {
  int error = 0;
  std::size_t most = 0;
};
std::vector<Step> g_script;
std::size_t g_calls = 0;

ssize_t ScriptedWrite(int fd, const void* bytes, std::size_t count) {
  const std::size_t call = g_calls++;
  if (call >= g_script.size()) return ::write(fd, bytes, count);
  if (g_script[call].error != 0) {
    errno = g_script[call].error;
    return -1;
  }
  // The bytes really land in the file: after steps {0, 3} and {0, 1} it holds "0123", and the
  // third call, past the script, must begin at '4'.
  return ::write(fd, bytes, std::min(count, g_script[call].most));
}

TEST(WriteAllTest, ResumesOrFailsAsTheWritesGo) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    bool written;
    int error;           // errno when not written
    std::size_t stored;  // bytes that reached the file
  };
  const std::string text = "0123456789";
  const Case cases[] = {
      {"one write", {}, true, 0, 10},
      {"partial writes resume", {{0, 3}, {0, 1}}, true, 0, 10},
      {"EINTR is retried", {{EINTR, 0}, {0, 4}, {EINTR, 0}}, true, 0, 10},
      {"a write that takes nothing is a full device", {{0, 4}, {0, 0}}, false, ENOSPC, 4},
      {"other errors end it", {{0, 2}, {EIO, 0}}, false, EIO, 2},
  };
  for (const Case& c : cases) {
    TempTree folder;
    const std::string path = folder.Path("out");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    g_script = c.script;
    g_calls = 0;
    errno = 0;
    EXPECT_EQ(WriteAll(fd, text, ScriptedWrite), c.written) << c.name;
    // Checked before close(), which may change errno; after a success errno can still hold the
    // EINTR of a retried call.
    if (!c.written) {
      EXPECT_EQ(errno, c.error) << c.name;
    }
    ::close(fd);
    EXPECT_EQ(ReadBytes(path), text.substr(0, c.stored)) << c.name;
  }
}

TEST(WriteAllTest, AFullDeviceFails) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full here";
  errno = 0;
  EXPECT_FALSE(WriteAll(fd, "bytes"));
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}

}  // namespace
}  // namespace quillfen
