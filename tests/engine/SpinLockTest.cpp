#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/voice/EngineClock.h"
#include "engine/voice/SpinLock.h"

namespace {

// Records the sleeps and, after a given number of them, lets go of the lock it was given.
class SleepRecorder : public EngineClock {
 public:
  uint32_t milliseconds() override { return now; }
  void sleepMilliseconds(uint32_t ms) override {
    sleeps.push_back(ms);
    now += ms;
    if (lockToRelease && static_cast<int32_t>(sleeps.size()) == releaseAfter)
      lockToRelease->release();
  }
  uint32_t now = 12345;
  std::vector<uint32_t> sleeps;
  SpinLock* lockToRelease = nullptr;
  int32_t releaseAfter = -1;
};

TEST(SpinLock, OneHolderAtATime) {
  SpinLock lock;
  EXPECT_TRUE(lock.tryAcquire());
  EXPECT_TRUE(lock.isHeld());
  EXPECT_FALSE(lock.tryAcquire());
  EXPECT_FALSE(lock.acquire(nullptr, SpinLock::Sleeps::Long)) << "no clock: a single attempt";
  lock.release();
  EXPECT_FALSE(lock.isHeld());
  EXPECT_TRUE(lock.acquire(nullptr, SpinLock::Sleeps::Short));
}

TEST(SpinLock, AcquireGivesUpAfterThirtyAttemptsAndLeavesTheCounter) {
  for (auto sleeps : {SpinLock::Sleeps::Long, SpinLock::Sleeps::Short}) {
    SpinLock lock;
    ASSERT_TRUE(lock.tryAcquire());
    SleepRecorder clock;
    EXPECT_FALSE(lock.acquire(&clock, sleeps));
    EXPECT_EQ(clock.sleeps.size(), 29u) << "30 attempts, with a sleep between two";
    const uint32_t lo = sleeps == SpinLock::Sleeps::Long ? 50 : 25;
    const uint32_t hi = sleeps == SpinLock::Sleeps::Long ? 100 : 49;
    for (uint32_t ms : clock.sleeps) {
      EXPECT_GE(ms, lo);
      EXPECT_LE(ms, hi);
    }
    lock.release();
    EXPECT_TRUE(lock.tryAcquire()) << "the failed waits left the counter as they found it";
  }
}

TEST(SpinLock, AcquireSucceedsOnceTheHolderLetsGo) {
  SpinLock lock;
  ASSERT_TRUE(lock.tryAcquire());
  SleepRecorder clock;
  clock.lockToRelease = &lock;
  clock.releaseAfter = 3;
  EXPECT_TRUE(lock.acquire(&clock, SpinLock::Sleeps::Long));
  EXPECT_EQ(clock.sleeps.size(), 3u);
  EXPECT_TRUE(lock.isHeld());
}

TEST(SpinLock, TwoThreadsNeverHoldItTogether) {
  SpinLock lock;
  std::atomic<int32_t> inside{0};
  std::atomic<bool> overlap{false};
  auto worker = [&] {
    for (int32_t i = 0; i < 20000; ++i) {
      if (!lock.tryAcquire()) continue;
      if (inside.fetch_add(1) != 0) overlap = true;
      inside.fetch_sub(1);
      lock.release();
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_FALSE(overlap.load());
  EXPECT_FALSE(lock.isHeld());
}

}  // namespace
