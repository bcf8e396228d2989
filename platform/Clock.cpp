#include "platform/Clock.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {
namespace {

std::atomic<Clock::Source> installedSource{nullptr};
std::atomic<Clock::Sleeper> installedSleeper{nullptr};

}  // namespace

uint32_t Clock::systemMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Unsigned arithmetic: the count wraps exactly like the 32-bit system timer.
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void Clock::systemSleep(uint32_t milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec remaining{static_cast<time_t>(milliseconds / 1000u),
                     static_cast<long>(milliseconds % 1000u) * 1000000L};
  // A signal delivered to the host's thread must not cut the sleep short.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

uint32_t Clock::milliseconds() {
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
