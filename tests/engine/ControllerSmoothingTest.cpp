// The controller smoothing: a chunk's one-pole trajectory towards the targets, published up to
// the step a voice reached, and a silent instrument's jump to the targets at the chunk's end.

#include <gtest/gtest.h>

#include <array>

#include "engine/voice/ControllerSmoothing.h"

namespace {

using Values = std::array<float, ControllerSmoothing::kControllers>;

// The step count is the chunk length divided by 64, rounded up, so a partial step counts as a
// whole one: 65 samples give 2 steps and 300 give 5.
TEST(ControllerSmoothing, StepsTowardsTheTargetsEvery64Samples) {
  ControllerSmoothing smoothing;
  const Values start = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  smoothing.reset(start.data());
  smoothing.setTarget(1, 1.0f);
  const float c = 1000.0f / 44100.0f;
  const struct {
    int32_t samples;
    int32_t steps;
  } chunks[] = {{1, 1}, {64, 1}, {65, 2}, {300, 5}, {512, 8}};
  // Nothing is published between these calls, and the trajectory checked below still begins at 0,
  // so preparing a chunk must not advance the values by itself. The last entry, 512 samples,
  // leaves the 8 steps that the loop below walks through.
  for (const auto& chunk : chunks) {
    smoothing.prepare(chunk.samples, 44100.0f, true, start.data());
    EXPECT_EQ(smoothing.steps(), chunk.steps) << chunk.samples;
  }
  Values seen = start;
  smoothing.publish(0, seen.data());
  EXPECT_EQ(seen, start) << "a voice that passed no step leaves the values";
  float expected = 0.0f;
  for (int32_t step = 1; step <= 8; ++step) {
    // With c about 0.0227, step 1 gives 0.0227 and step 2 gives 0.0448.
    expected = (1.0f - c) * expected + c * 1.0f;
    smoothing.publish(step, seen.data());
    EXPECT_FLOAT_EQ(seen[1], expected) << step;
    EXPECT_FLOAT_EQ(seen[5], 1.0f) << "a controller at its target stays";
  }
  smoothing.publish(20, seen.data());
  EXPECT_FLOAT_EQ(seen[1], expected) << "no step beyond the chunk";
}

TEST(ControllerSmoothing, ASilentInstrumentEndsTheChunkAtTheTargets) {
  ControllerSmoothing smoothing;
  const Values start = {};
  smoothing.reset(start.data());
  smoothing.setTarget(2, 0.5f);
  // 200 samples make 4 steps, which smoothing alone would take only to about 0.044, so reaching
  // 0.5 proves the jump.
  smoothing.prepare(200, 44100.0f, false, start.data());
  Values seen = start;
  smoothing.publish(smoothing.steps(), seen.data());
  EXPECT_FLOAT_EQ(seen[2], 0.5f);
  EXPECT_FLOAT_EQ(smoothing.target(2), 0.5f);
}

}  // namespace
