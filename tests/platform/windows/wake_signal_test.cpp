#include "platform/wake_signal.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace quillfen {
namespace {

bool Signalled(const WakeSignal& signal) { return WaitForSingleObject(signal.native(), 0) == WAIT_OBJECT_0; }

TEST(WindowsWakeSignal, StaysRaisedUntilCleared) {
  WakeSignal signal;
  EXPECT_FALSE(Signalled(signal));
  signal.Raise();
  signal.Raise();
  EXPECT_TRUE(Signalled(signal));
  EXPECT_TRUE(Signalled(signal));  // waiting does not clear it
  signal.Clear();
  EXPECT_FALSE(Signalled(signal));
  signal.Clear();  // nothing raised: no harm
  signal.Raise();
  EXPECT_TRUE(Signalled(signal));
}

}  // namespace
}  // namespace quillfen
