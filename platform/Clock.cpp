/*
 * Forwards time and sleep requests to an installed function, or to the system's while the pointer
 * is null. Source and sleeper are separate atomics, so time can be replaced while sleeping stays
 * real. The setters return the pointer they replaced, for the caller to restore later.
 */
#include "platform/Clock.h"

#include <atomic>

// The replaceable source and sleeper; the system ones are the backend's (SystemClock.cpp).
namespace platform {
namespace {

std::atomic<Clock::Source> installedSource{nullptr};
std::atomic<Clock::Sleeper> installedSleeper{nullptr};

}  // namespace

uint32_t Clock::milliseconds() {
  // Loaded once, so the pointer tested is also the one called.
  Source source = installedSource.load(std::memory_order_acquire);
  return source ? source() : systemMilliseconds();
}

void Clock::sleep(uint32_t milliseconds) {
  Sleeper sleeper = installedSleeper.load(std::memory_order_acquire);
  if (sleeper)
    sleeper(milliseconds);
  else
    systemSleep(milliseconds);
}

Clock::Source Clock::setSource(Source source) {
  return installedSource.exchange(source, std::memory_order_acq_rel);
}

Clock::Sleeper Clock::setSleeper(Sleeper sleeper) {
  return installedSleeper.exchange(sleeper, std::memory_order_acq_rel);
}

}  // namespace platform
