// A host's parameter write while the instrument's parameter lock is held (a segment rendering on
// the audio thread holds it): the user-interface thread waits in short steps within the lock's
// bound; a write from the audio thread itself never waits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "ProgramFixture.h"

namespace {

using programtest::Instance;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class ParameterLock : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[32] = {};
    for (entry = 0; entry < 60; ++entry) {
      instance.object().getParameterName(entry, name);
      if (std::strcmp(name, "Filter Cutoff") == 0) return;
    }
    FAIL() << "no Filter Cutoff entry";
  }
  SpinLock& lock() { return instance.object().orbexInstrument().parameterLock(); }
  float cutoff() { return instance.object().getParameter(entry); }

  testsupport::ScratchConfig config;
  Instance instance;
  int32_t entry = 0;
};

TEST_F(ParameterLock, AUserInterfaceWriterWaitsInShortStepsWithinTheBound) {
  ASSERT_TRUE(lock().tryAcquire());  // held throughout, as by a render that never ends
  auto start = Clock::now();
  instance.object().setParameter(entry, 0.25f);
  const double gaveUp = millisecondsSince(start);
  const double bound = SpinLock::waitBudgetMilliseconds(SpinLock::Sleeps::Long);
  EXPECT_GE(gaveUp, bound - 5.0) << "it waited for the lock as long as the design allows";
  EXPECT_LE(gaveUp, bound + 500.0) << "and not longer (slack for a loaded machine)";
  EXPECT_NEAR(cutoff(), 0.25f, 0.01f) << "without the lock the write still goes ahead";

  std::thread audio([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lock().release();  // the segment ends
  });
  start = Clock::now();
  instance.object().setParameter(entry, 0.75f);
  const double followed = millisecondsSince(start);
  audio.join();
  EXPECT_LT(followed, 20.0 + 40.0) << "the writer follows the release within a few 1 ms steps";
  EXPECT_NEAR(cutoff(), 0.75f, 0.01f);
  EXPECT_FALSE(lock().isHeld()) << "the writer let go";
}

TEST_F(ParameterLock, AWriterOnTheAudioThreadNeverWaits) {
  ASSERT_TRUE(lock().tryAcquire());
  double waited = 1e9;
  std::thread audio([&] {
    instance.rig.render(64);  // this thread is now the host's audio thread
    const auto start = Clock::now();
    instance.object().setParameter(entry, 0.4f);
    waited = millisecondsSince(start);
  });
  audio.join();
  lock().release();
  EXPECT_LT(waited, 10.0) << "one try, no sleep";
  EXPECT_NEAR(cutoff(), 0.4f, 0.01f) << "the write went ahead without the lock";
  EXPECT_FALSE(lock().isHeld());
}

}  // namespace
