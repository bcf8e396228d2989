#pragma once
// A clock that tests move by hand. While a ManualClock exists, Clock::milliseconds() reads its
// time; on destruction the previous source and sleeper come back. One at a time per process.
//
//   platform::ManualClock clock(5000);
//   plugin.setChunk(...);
//   clock.advance(1001);   // the one-second guard has passed, without waiting
//
// With SleepMode::Advance (the default), Clock::sleep(n) adds n to the manual time and yields
// instead of sleeping, so a loop that waits in sleeps runs at full speed but still terminates
// when another thread releases what it waits for. SleepMode::Real keeps real sleeps.

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace platform {

class ManualClock {
 public:
  enum class SleepMode { Advance, Real };

  explicit ManualClock(uint32_t startMilliseconds = 0, SleepMode sleepMode = SleepMode::Advance);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  // Any thread.
  uint32_t now() const;
  void set(uint32_t milliseconds);
  void advance(uint32_t milliseconds);  // wraps like the system timer

 private:
  Clock::Source previousSource;
  Clock::Sleeper previousSleeper;
  bool sleeperInstalled;
};

}  // namespace platform
