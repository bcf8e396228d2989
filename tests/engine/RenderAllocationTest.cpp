// The render path allocates nothing: this test program's operator new counts the allocations
// made on a thread while that thread has counting switched on. For each way of rendering the
// voices the CPU has (each through its own chain, SSE2 and AVX2 lanes).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "EngineHarness.h"
#include "engine/lanes/LaneWidth.h"
#include "engine/voice/SynGloIns.h"
#include "support/AllocationHook.h"

namespace {

class RenderAllocation : public ::testing::TestWithParam<int32_t> {};

TEST_P(RenderAllocation, PlayingStartingAndStealingAllocateNothing) {
  if (!lanes::laneWidthAvailable(GetParam()))
    GTEST_SKIP() << "this CPU cannot run lanes of width " << GetParam();
  EngineHarness h(44100.0f);
  h.instrument().setLaneWidth(GetParam());
  h.calls.reserve(4096);
  h.programRequests.reserve(64);
  h.bankRequests.reserve(64);
  h.controllersSeen.reserve(4096);
  h.systemMessages.reserve(64);
  // Routes of every kind, so that their sorting at note-on and their application are counted.
  struct Route {
    int32_t source, destination;
  };
  const Route routes[] = {{SynGloIns::kLfo1Source, SynGloIns::kCutoffFilter},
                          {SynGloIns::kModulationWheelSource, SynGloIns::kMainAmplitude},
                          {SynGloIns::kConstantSource, SynGloIns::kModulationDepth1},
                          {SynGloIns::kVelocity, SynGloIns::kPitchOsc2}};
  for (int32_t k = 0; k < 4; ++k) {
    EngineHarness::setParam(h.synGlo(), SynGloIns::kModSource + k, routes[k].source);
    EngineHarness::setParam(h.synGlo(), SynGloIns::kModDestination + k, routes[k].destination);
    h.synGlo().setNormalized(0, SynGloIns::kModAmount + k, 0.7f);
  }
  std::vector<float> left, right;
  left.reserve(4096);
  right.reserve(4096);

  // The hook sees an allocation made while counting.
  testsupport::countAllocations(true);
  void* probe = ::operator new(16);
  testsupport::countAllocations(false);
  ::operator delete(probe);
  ASSERT_EQ(testsupport::allocationsSeen(), 1);

  testsupport::resetAllocationsSeen();
  testsupport::countAllocations(true);
  for (int32_t round = 0; round < 6; ++round) {
    for (int32_t n = 0; n < 30; ++n) h.noteOn(30 + (n * 5 + round) % 70, 100, n * 7);  // steals
    h.controller(1, 20 * round);
    h.controller(64, round % 2 ? 0 : 127);
    h.pitchBend(3000 * round);
    h.queue(0, 0xA0, 40, 90);
    h.queue(0, 0xC0, static_cast<uint8_t>(round), 0);
    h.renderBlock(1300, left, right);  // chunks of 512, 512, 276
    for (int32_t n = 0; n < 30; n += 3) h.noteOff(30 + (n * 5 + round) % 70, n);
    h.renderBlock(777, left, right);
  }
  h.instrument().setPolyphony(1);
  h.noteOn(60, 100);
  h.noteOn(64, 100, 10);
  h.noteOff(64, 20);
  h.renderBlock(256, left, right);
  testsupport::countAllocations(false);
  EXPECT_EQ(testsupport::allocationsSeen(), 0);
  EXPECT_GT(h.instrument().voicesInUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(LaneWidths, RenderAllocation,
                         ::testing::Values(lanes::kScalarLanes, lanes::kSse2Lanes,
                                           lanes::kAvx2Lanes));

}  // namespace
