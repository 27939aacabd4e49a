#include "platform/write_all.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/file_handle.h"
#include "platform/windows/wide_text.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

std::string written;

// Takes one byte a call, so the 14 bytes of "piece by piece" arrive whole only if WriteAll resumes
// 14 times, each time one byte further on.
long long OneByte(NativeHandle, const void* bytes, std::size_t count) {
  if (count == 0) return 0;
  written += *static_cast<const char*>(bytes);
  return 1;
}
long long Nothing(NativeHandle, const void*, std::size_t) { return 0; }
long long Denied(NativeHandle, const void*, std::size_t) {
  errno = EACCES;
  return -1;
}

TEST(WindowsWriteAll, ResumesAfterPartialWritesAndReportsFailures) {
  written.clear();
  EXPECT_TRUE(WriteAll(kNoHandle, "piece by piece", OneByte));
  EXPECT_EQ(written, "piece by piece");
  errno = 0;
  // Nothing leaves errno alone, so the ENOSPC must come from WriteAll itself, which must also not
  // retry forever.
  EXPECT_FALSE(WriteAll(kNoHandle, "x", Nothing));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(WriteAll(kNoHandle, "x", Denied));
  EXPECT_EQ(errno, EACCES);
}

TEST(WindowsWriteAll, WritesAFileAndTellsAHandleThatCannotWrite) {
  const testing::TempTree tree;
  {
    const FileHandle file = FileHandle::CreatePrivate(tree.Path("out").c_str());
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(WriteAll(file.native(), std::string(100000, 'q')));
  }
  EXPECT_EQ(testing::ReadBytes(tree.Path("out")), std::string(100000, 'q'));
  const FileHandle reading = FileHandle::Adopt(CreateFileW(SystemPath(tree.Path("out")).c_str(), GENERIC_READ,
                                                           FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(reading.ok());
  errno = 0;
  EXPECT_FALSE(WriteAll(reading.native(), "x"));
  EXPECT_EQ(errno, EACCES);
}

}  // namespace
}  // namespace quillfen
