/*
 * Stops audio by flag, then polls until the running cycle ends; nested blocks share one recursive
 * lock.
 */
#include "plugin/AudioCycleGate.h"

#include "platform/Clock.h"

void AudioCycleGate::holdOff() {
  blocked_.store(true);
  ready_.store(false);
  waitForCycleEnd();
}

bool AudioCycleGate::beginBlock() {
  blockOwner_.lock();
  // A false return still leaves the lock held, so every call needs its endBlock.
  if (blockDepth_++ != 0) return false;
  blockHeld_ = blocked_.load();
  return !blockHeld_;
}

void AudioCycleGate::endBlock() {
  if (blockDepth_ == 0) return;
  if (--blockDepth_ == 0 && !blockHeld_) blocked_.store(false);
  blockOwner_.unlock();
}

void AudioCycleGate::waitForCycleEnd() {
  while (inCycle_.load()) platform::Clock::sleep(kPollMilliseconds);
}
