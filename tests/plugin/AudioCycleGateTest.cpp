/*
 * Tests the gate that keeps audio cycles apart from work that must not overlap them. A cycle runs
 * between enter() and leave(); the other side shuts the gate by holdOff() until reopen(), or by
 * nested blocks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin/AudioCycleGate.h"

namespace {

TEST(AudioCycleGate, ACycleEntersOnlyWhileNotBlockedAndLeavesNothingRaisedWhenRefused) {
  AudioCycleGate gate;
  ASSERT_TRUE(gate.enter());
  EXPECT_TRUE(gate.isInCycle());
  gate.leave();
  gate.holdOff();
  EXPECT_FALSE(gate.isReady());
  EXPECT_FALSE(gate.enter());
  EXPECT_FALSE(gate.isInCycle());
  gate.reopen();
  EXPECT_TRUE(gate.enter());
  gate.leave();
}

TEST(AudioCycleGate, HoldingOffWaitsForTheRunningCycleToEnd) {
  AudioCycleGate gate;
  ASSERT_TRUE(gate.enter());
  std::atomic<bool> left{false};
  std::thread audio([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left.store(true);
    gate.leave();
  });
  // The flag is set before leave(), so returning while it is still false would mean that holdOff()
  // had not waited.
  gate.holdOff();
  EXPECT_TRUE(left.load()) << "the block went on while a cycle was still running";
  audio.join();
}

TEST(AudioCycleGate, BlocksNestAndLeaveABlockSetByOthersInPlace) {
  AudioCycleGate gate;
  ASSERT_TRUE(gate.beginBlock());  // outermost, the cycle ran free
  // Follows only the beginBlock() that returned true; the nested one finds the gate shut already.
  gate.closeForBlock();
  EXPECT_FALSE(gate.beginBlock());  // nested
  gate.endBlock();
  EXPECT_TRUE(gate.isBlocked());
  gate.endBlock();
  EXPECT_FALSE(gate.isBlocked());
  gate.endBlock();  // unbalanced: ignored
  EXPECT_FALSE(gate.isBlocked());

  gate.holdOff();  // as close and resume do
  // False although no other block is open: the gate was shut by holdOff(), so this block's end
  // must not open it.
  EXPECT_FALSE(gate.beginBlock());
  gate.endBlock();
  EXPECT_TRUE(gate.isBlocked()) << "a block ended what someone else had set";
  gate.reopen();
}

}  // namespace
