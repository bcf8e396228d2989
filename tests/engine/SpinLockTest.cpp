#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// A waiter sleeps 1 ms at a time and gives up when the time of the design's 30 attempts at
// their shortest has passed; a clock that never moves cannot hold it longer either.
TEST(SpinLock, AcquireGivesUpAfterTheDesignsWaitAndLeavesTheCounter) {
  for (auto sleeps : {SpinLock::Sleeps::Long, SpinLock::Sleeps::Short}) {
    const uint32_t budget = sleeps == SpinLock::Sleeps::Long ? 29 * 50 : 29 * 25;
    ASSERT_EQ(SpinLock::waitBudgetMilliseconds(sleeps), budget);
    SpinLock lock;
    ASSERT_TRUE(lock.tryAcquire());
    SleepRecorder clock;
    EXPECT_FALSE(lock.acquire(&clock, sleeps));
    EXPECT_EQ(clock.now - 12345, budget);
    for (uint32_t ms : clock.sleeps) EXPECT_EQ(ms, 1u);
    lock.release();
    EXPECT_TRUE(lock.tryAcquire()) << "the failed waits left the counter as they found it";
  }
}

// Real time: a holder on another thread keeps the lock; the wait ends within its bound (with
// slack for a loaded machine), and a holder that lets go is followed within a few steps, not a
// long sleep later.
TEST(SpinLock, AWaitNeverOutlastsItsBound) {
  struct RealClock : EngineClock {
    uint32_t milliseconds() override {
      return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    }
    void sleepMilliseconds(uint32_t ms) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  } clock;
  SpinLock lock;
  std::atomic<bool> held{false}, letGo{false};
  std::thread holder([&] {
    while (!lock.tryAcquire()) {
    }
    held = true;
    while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.release();
  });
  while (!held) std::this_thread::yield();
  const auto waitMs = [&] {
    const auto start = std::chrono::steady_clock::now();
    const bool got = lock.acquire(&clock, SpinLock::Sleeps::Short);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return std::make_pair(got, ms);
  };
  const auto [gotWhileHeld, waited] = waitMs();
  EXPECT_FALSE(gotWhileHeld);
  EXPECT_LE(waited, SpinLock::waitBudgetMilliseconds(SpinLock::Sleeps::Short) + 250.0);

  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    letGo = true;
  });
  const auto [got, followed] = waitMs();
  EXPECT_TRUE(got);
  EXPECT_LT(followed, 20.0 + 40.0) << "no 50..100 ms sleep between attempts";
  release.join();
  holder.join();
  lock.release();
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
