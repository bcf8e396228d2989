#pragma once
// The millisecond wall clock and sleeping, as the engine sees them. The plug-in implements this
// over the platform clock; tests move time by hand.
//
// Time is a 32-bit millisecond count that wraps after about 49.7 days: compare two readings by
// their unsigned difference, never by plain order.

#include <cstdint>

class EngineClock {
 public:
  virtual ~EngineClock() = default;
  // Any thread, the audio thread included.
  virtual uint32_t milliseconds() = 0;
  // Only from the spin locks' waits (see SpinLock).
  virtual void sleepMilliseconds(uint32_t milliseconds) = 0;
};
