#pragma once
// A counter lock shared by the audio thread and the user-interface thread of one instrument
// (the event queue, rendering, parameter writes).
//
// The counter is 0 when free. An attempt decrements it: a result of -1 means the caller now holds
// the lock; any other result is undone at once. `acquire` tries up to 30 times and sleeps a
// random time between attempts; a failed acquire leaves the counter as it found it. The audio
// thread only ever uses `tryAcquire`, except for the event queue whose holders all run on the
// audio thread.

#include <atomic>
#include <cstdint>

class EngineClock;

class SpinLock {
 public:
  enum class Sleeps {
    Long,   // 50..100 ms between attempts
    Short,  // 25..49 ms between attempts
  };
  static constexpr int32_t kAttempts = 30;

  // Any thread. True when the lock is now held by the caller. Without a clock only one attempt
  // is made.
  bool acquire(EngineClock* clock, Sleeps sleeps);
  // Any thread: one attempt, never sleeps.
  bool tryAcquire();
  // Only by the holder.
  void release() { counter_.fetch_add(1, std::memory_order_release); }
  bool isHeld() const { return counter_.load(std::memory_order_relaxed) < 0; }

 private:
  std::atomic<int32_t> counter_{0};
};
