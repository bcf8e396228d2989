// The system clock on Windows is the multimedia timer itself, so it wraps where that timer
// wraps (2^32 ms), and a sleep waits at least as long as asked.
#include <windows.h>
// After windows.h, which it builds on.
#include <gtest/gtest.h>
#include <mmsystem.h>

#include "platform/Clock.h"

namespace {

TEST(Win32Clock, SystemTimeIsTheMultimediaTimer) {
  for (int i = 0; i < 100; ++i) {
    const DWORD before = timeGetTime();
    const uint32_t now = platform::Clock::systemMilliseconds();
    const DWORD after = timeGetTime();
    // Compared by unsigned differences, as the contract asks: right across a wrap too.
    EXPECT_LE(static_cast<uint32_t>(now - before), static_cast<uint32_t>(after - before));
  }
}

TEST(Win32Clock, ASleepWaitsAtLeastAsLongAsAskedAndZeroOnlyYields) {
  const uint32_t start = platform::Clock::systemMilliseconds();
  platform::Clock::systemSleep(30);
  const uint32_t slept = platform::Clock::systemMilliseconds() - start;
  // The timer's step may be as coarse as the scheduler's tick (about 15.6 ms).
  EXPECT_GE(slept, 30u - 16u);
  EXPECT_LT(slept, 5000u);

  const uint32_t yielded = platform::Clock::systemMilliseconds();
  platform::Clock::systemSleep(0);
  EXPECT_LT(platform::Clock::systemMilliseconds() - yielded, 1000u);
}

}  // namespace
