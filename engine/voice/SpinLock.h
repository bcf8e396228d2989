#pragma once
// A counter lock shared by the audio thread and the user-interface thread of one instrument
// (the event queue, rendering, parameter writes).
//
// The counter is 0 when free. An attempt decrements it: a result of -1 means the caller now holds
// the lock; any other result is undone at once. A failed acquire leaves the counter as it found
// it. The audio thread only ever uses `tryAcquire`, except for the event queue whose holders all
// run on the audio thread.
//
// A waiting `acquire` takes the lock soon after its holder lets go (a rendering segment holds it
// for one block at most): it spins briefly, then tries again after sleeps of 1 ms, and gives up
// once as much time has passed as 30 attempts with the range's shortest sleep between them
// would take (29 x 50 ms for long sleeps, 29 x 25 ms for short ones).

#include <atomic>
#include <cstdint>

class EngineClock;

class SpinLock {
 public:
  enum class Sleeps {
    Long,   // the design's 50..100 ms between attempts: gives up after 1450 ms
    Short,  // the design's 25..49 ms between attempts: gives up after 725 ms
  };
  static constexpr int32_t kAttempts = 30;
  static constexpr uint32_t kWaitStepMilliseconds = 1;
  static constexpr int32_t kSpinAttempts = 64;

  // The longest an acquire waits, in milliseconds of its clock.
  static constexpr uint32_t waitBudgetMilliseconds(Sleeps sleeps) {
    return (kAttempts - 1) * (sleeps == Sleeps::Long ? 50u : 25u);
  }

  // Not the audio thread. True when the lock is now held by the caller. Without a clock only one
  // attempt is made.
  bool acquire(EngineClock* clock, Sleeps sleeps);
  // Any thread: one attempt, never sleeps.
  bool tryAcquire();
  // Only by the holder.
  void release() { counter_.fetch_add(1, std::memory_order_release); }
  bool isHeld() const { return counter_.load(std::memory_order_relaxed) < 0; }

 private:
  std::atomic<int32_t> counter_{0};
};
