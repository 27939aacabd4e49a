#include "cli/stop_signals.h"

#include <gtest/gtest.h>

#include "cli/windows/console.h"

namespace quillfen {
namespace {

// Ctrl+C sets the request as SIGINT does elsewhere: the run ends with 130.
TEST(StopSignals, CtrlCStopsTheRunWith130) {
  testing::TestConsole console;
  QUILLFEN_NEEDS_CONSOLE(console);
  StopSignals signals;
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  // The console calls the handler on a thread of its own.
  for (int waited = 0; !signals.request().stop.load() && waited < 10'000; waited += 10) Sleep(10);
  EXPECT_TRUE(signals.request().stop.load());
  EXPECT_EQ(StoppedStatus(signals.request()), 130);
}

}  // namespace
}  // namespace quillfen
