#include "cli/terminal_question.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cli/windows/console.h"

namespace quillfen {
namespace {

using testing::TestConsole;

TEST(TerminalQuestion, TheConsoleIsReadForTheAnswer) {
  TestConsole console;
  QUILLFEN_NEEDS_CONSOLE(console);
  std::atomic<bool> stop{false};
  struct Case {
    const wchar_t* typed;
    Answer answer;
  };
  for (const Case& c : {Case{L" Yes \r", Answer::kYes}, Case{L"y\r", Answer::kYes}, Case{L"\r", Answer::kNo},
                        Case{L"是\r", Answer::kNo}}) {
    FlushConsoleInputBuffer(console.inHandle());
    console.Type(c.typed);
    EXPECT_EQ(AskOnTerminal(console.in(), console.out(), "刪除？ [y/N] ", stop), c.answer);
  }
}

// Ctrl+C while the question waits ends the wait.
TEST(TerminalQuestion, AStopEndsTheWait) {
  TestConsole console;
  QUILLFEN_NEEDS_CONSOLE(console);
  FlushConsoleInputBuffer(console.inHandle());
  std::atomic<bool> stop{false};
  std::thread raise([&stop] {
    Sleep(50);
    stop.store(true);
  });
  EXPECT_EQ(AskOnTerminal(console.in(), console.out(), "刪除？ [y/N] ", stop), Answer::kStopped);
  raise.join();
}

}  // namespace
}  // namespace quillfen
