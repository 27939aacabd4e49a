#include "cli/standard_streams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "cli/windows/console.h"

namespace quillfen {
namespace {

using testing::TestConsole;
using testing::TestPipe;

// A pipe gets the very bytes, as on Linux: no "\r" before "\n", nothing
// turned from one code page into another, a NUL and bytes that are no
// UTF-8 kept.
TEST(StandardStreams, APipeGetsTheVeryBytes) {
  TestPipe pipe;
  const std::string bytes("a\nb/\xe4\xb8\xad\0z\xff\n", 11);
  ASSERT_TRUE(WriteText(pipe.fd(), bytes));
  EXPECT_FALSE(IsTerminal(pipe.fd()));
  EXPECT_EQ(pipe.Text(), bytes);
}

TEST(StandardStreams, AReaderGoneIsAGonePipe) {
  TestPipe pipe;
  pipe.CloseReader();
  EXPECT_FALSE(WriteText(pipe.fd(), "x\n"));
  EXPECT_EQ(errno, EPIPE);
}

// A character device is no terminal unless it is a console: NUL, which the
// C library's isatty calls one, gets no progress line and no question.
TEST(StandardStreams, OnlyAConsoleIsATerminal) {
  const int nul = _open("NUL", _O_WRONLY | _O_BINARY);
  ASSERT_GE(nul, 0);
  EXPECT_FALSE(IsTerminal(nul));
  _close(nul);
  TestConsole console;
  QUILLFEN_NEEDS_CONSOLE(console);
  EXPECT_TRUE(IsTerminal(console.out()));
  EXPECT_TRUE(IsTerminal(console.in()));
}

// The console shows the characters of the UTF-8 bytes, whatever its code
// page: they go to it as UTF-16.
TEST(StandardStreams, AConsoleShowsTheCharacters) {
  TestConsole console;
  QUILLFEN_NEEDS_CONSOLE(console);
  CONSOLE_SCREEN_BUFFER_INFO before{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console.outHandle(), &before));
  ASSERT_TRUE(WriteText(console.out(), "\r已刪除"));
  wchar_t shown[3] = {};
  DWORD read = 0;
  const COORD at{0, before.dwCursorPosition.Y};
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console.outHandle(), shown, 3, at, &read));
  EXPECT_EQ(std::wstring(shown, read), L"已刪除");
}

}  // namespace
}  // namespace quillfen
