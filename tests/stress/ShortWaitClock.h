#pragma once
// The clock a stress writer hands to the instrument's spin locks: real milliseconds, but every
// wait between two lock attempts lasts microseconds instead of milliseconds. The protocol stays
// the same (30 attempts, then the write goes ahead either way); only the waits shrink, so one
// writer thread makes thousands of writes a second instead of a few dozen.
//
// Any thread.

#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/voice/EngineClock.h"

namespace stresstest {

class ShortWaitClock : public EngineClock {
 public:
  uint32_t milliseconds() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
  // 50..100 ms asked become 50..100 us.
  void sleepMilliseconds(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::microseconds(milliseconds));
  }
};

}  // namespace stresstest
