#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Clock.h"
#include "platform/ManualClock.h"

namespace {

using platform::Clock;
using platform::ManualClock;

TEST(Clock, SystemTimeNeverRunsBackwardsAndCoversASleep) {
  uint32_t before = Clock::milliseconds();
  uint32_t previous = before;
  for (int i = 0; i < 1000; ++i) {
    uint32_t now = Clock::milliseconds();
    EXPECT_LT(now - previous, 1000u) << "went backwards or jumped";  // unsigned difference
    previous = now;
  }
  Clock::sleep(20);
  EXPECT_GE(Clock::milliseconds() - before, 20u);
}

TEST(Clock, ManualClockReplacesTheSourceAndWrapsLikeTheSystemTimer) {
  {
    ManualClock clock(0xFFFFFF00u);
    EXPECT_EQ(Clock::milliseconds(), 0xFFFFFF00u);
    clock.advance(0x200);
    EXPECT_EQ(Clock::milliseconds(), 0x100u);
    // Elapsed time across the wrap is the unsigned difference.
    EXPECT_EQ(Clock::milliseconds() - 0xFFFFFF00u, 0x200u);
    clock.set(5000);
    EXPECT_EQ(clock.now(), 5000u);
  }
  // The system clock is back: a real reading is nowhere near the manual value.
  uint32_t a = Clock::milliseconds();
  Clock::sleep(2);
  EXPECT_GE(Clock::milliseconds() - a, 2u);
}

TEST(Clock, ManualSleepAdvancesTimeInsteadOfWaiting) {
  ManualClock clock(1000);
  for (int i = 0; i < 30; ++i) Clock::sleep(100);  // three seconds of sleeps, at once
  EXPECT_EQ(Clock::milliseconds(), 4000u);
}

TEST(Clock, ManualSleepStillLetsAnotherThreadFinish) {
  ManualClock clock(0);
  std::atomic<bool> busy{true};
  std::thread worker([&] {
    Clock::systemSleep(20);
    busy = false;
  });
  while (busy) Clock::sleep(30);  // the kind of wait the user-interface side does
  worker.join();
  EXPECT_GT(Clock::milliseconds(), 0u);
}

TEST(Clock, RealSleepModeKeepsRealSleeps) {
  uint32_t start = Clock::systemMilliseconds();
  ManualClock clock(7, ManualClock::SleepMode::Real);
  Clock::sleep(15);
  EXPECT_EQ(Clock::milliseconds(), 7u);
  EXPECT_GE(Clock::systemMilliseconds() - start, 15u);
}

}  // namespace
