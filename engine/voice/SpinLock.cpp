#include "engine/voice/SpinLock.h"

#include "engine/voice/EngineClock.h"

namespace {

// A tiny generator for the sleep jitter, private to one wait, so the two threads never share
// the plug-in's random generator.
uint32_t nextJitter(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace

bool SpinLock::tryAcquire() {
  if (counter_.fetch_sub(1, std::memory_order_acquire) - 1 == -1) return true;
  counter_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool SpinLock::acquire(EngineClock* clock, Sleeps sleeps) {
  if (tryAcquire()) return true;
  if (!clock) return false;
  const uint32_t lowest = sleeps == Sleeps::Long ? 50 : 25;
  const uint32_t span = sleeps == Sleeps::Long ? 51 : 25;
  uint32_t jitter =
      clock->milliseconds() ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
  if (jitter == 0) jitter = 0x9E3779B9u;
  for (int32_t attempt = 1; attempt < kAttempts; ++attempt) {
    clock->sleepMilliseconds(lowest + nextJitter(jitter) % span);
    if (tryAcquire()) return true;
  }
  return false;
}
