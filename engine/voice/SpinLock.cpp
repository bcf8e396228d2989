#include "engine/voice/SpinLock.h"

#include <thread>

#include "engine/voice/EngineClock.h"

bool SpinLock::tryAcquire() {
  if (counter_.fetch_sub(1, std::memory_order_acquire) - 1 == -1) return true;
  counter_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

// The step count bounds the wait too, so a clock that does not move cannot hold a waiter.
bool SpinLock::acquire(EngineClock* clock, Sleeps sleeps) {
  if (tryAcquire()) return true;
  if (!clock) return false;
  for (int32_t spin = 0; spin < kSpinAttempts; ++spin) {
    std::this_thread::yield();
    if (tryAcquire()) return true;
  }
  const uint32_t budget = waitBudgetMilliseconds(sleeps);
  const uint32_t start = clock->milliseconds();
  for (uint32_t step = 0; step < budget && clock->milliseconds() - start < budget; ++step) {
    clock->sleepMilliseconds(kWaitStepMilliseconds);
    if (tryAcquire()) return true;
  }
  return false;
}
