/*
 * Replaces the process's clock by a counter that moves only on request. The counter is global
 * because Clock takes plain function pointers, which carry no object. The constructor stores the
 * start time before it installs the source, so Clock never reports a time left by an earlier
 * ManualClock.
 */
#include "platform/ManualClock.h"

#include <sched.h>

namespace platform {
namespace {

std::atomic<uint32_t> manualTime{0};

uint32_t readManualTime() {
  return manualTime.load(std::memory_order_acquire);
}

void advanceInsteadOfSleeping(uint32_t milliseconds) {
  manualTime.fetch_add(milliseconds, std::memory_order_acq_rel);
  // Gives the thread that a sleeping loop waits for a chance to run.
  sched_yield();
}

}  // namespace

ManualClock::ManualClock(uint32_t startMilliseconds, SleepMode sleepMode)
    : sleeperInstalled(sleepMode == SleepMode::Advance) {
  manualTime.store(startMilliseconds, std::memory_order_release);
  previousSource = Clock::setSource(&readManualTime);
  previousSleeper = sleeperInstalled ? Clock::setSleeper(&advanceInsteadOfSleeping) : nullptr;
}

ManualClock::~ManualClock() {
  Clock::setSource(previousSource);
  // In Real mode previousSleeper is just null, and storing it would remove a sleeper that someone
  // else installed.
  if (sleeperInstalled) Clock::setSleeper(previousSleeper);
}

uint32_t ManualClock::now() const {
  return readManualTime();
}

void ManualClock::set(uint32_t milliseconds) {
  manualTime.store(milliseconds, std::memory_order_release);
}

void ManualClock::advance(uint32_t milliseconds) {
  manualTime.fetch_add(milliseconds, std::memory_order_acq_rel);
}

}  // namespace platform
