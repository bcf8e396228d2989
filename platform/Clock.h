#pragma once
// The millisecond clock and sleeping.
//
// Time has the contract of the system's multimedia timer: a 32-bit count of milliseconds since an
// arbitrary start, monotonic, wrapping after 2^32 ms (about 49.7 days). Compare two readings by
// their unsigned difference (`now - then`), never by order.
//
// Both services go through replaceable functions so that tests can move time by hand (see
// ManualClock) instead of waiting for guards such as the one-second quiet time after a chunk load.

#include <cstdint>

namespace platform {

class Clock {
 public:
  using Source = uint32_t (*)();
  using Sleeper = void (*)(uint32_t milliseconds);

  // Current time in milliseconds. Any thread, the audio thread included: no lock, no allocation.
  static uint32_t milliseconds();

  // Suspends the calling thread for at least the given number of milliseconds (0 only yields).
  // Never called on the audio thread.
  static void sleep(uint32_t milliseconds);

  // The system sources behind the defaults: CLOCK_MONOTONIC in milliseconds, and nanosleep.
  static uint32_t systemMilliseconds();
  static void systemSleep(uint32_t milliseconds);

  // Installs another source or sleeper (nullptr restores the system one) and returns the one
  // that was installed before. For tests; install before the threads that read the clock start.
  static Source setSource(Source source);
  static Sleeper setSleeper(Sleeper sleeper);
};

}  // namespace platform
