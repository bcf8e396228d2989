// The chorus inside the instrument, through the headless engine harness: what the host hears
// around the end of the last voice. The voice's sound stops at once in the dry part; the
// chorus then sounds out its delay line within its 0.05 s tail, after which the instrument
// stops processing and its outputs stay untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineHarness.h"
#include "engine/effects/Chorus.h"
#include "engine/modulators/Envelope.h"

namespace {

TEST(ChorusInInstrument, TailSoundsOutTheDelayLineThenTheOutputsStayUntouched) {
  EngineHarness h(44100.0f);
  // The harness registers the chorus's LFOs as modules of their own, as the plug-in does.
  h.instrument().resume();
  EngineHarness::setParam(h.ampEnvelope(), Envelope::kReleaseTime, 1);  // 1 ms

  h.noteOn(69, 100);
  std::vector<float> left, right;
  h.renderBlock(4096, left, right);
  h.noteOff(69);
  int32_t blocks = 0;
  while (h.voicesFreed == 0 && blocks++ < 100) h.renderBlock(64, left, right);
  ASSERT_EQ(h.voicesFreed, 1);

  // The block after the voice ended: no dry signal, only the taps reading the last ~100
  // samples of the voice (delay t0 = 88.2 samples plus the step lag, swept by the LFO).
  h.renderBlock(512, left, right);
  float tapped = 0.0f;
  for (size_t i = 0; i < 80; ++i) tapped = std::max(tapped, std::fabs(left[i]));
  EXPECT_GT(tapped, 1e-3f);
  for (size_t i = 160; i < left.size(); ++i) {
    ASSERT_EQ(left[i], 0.0f) << i;
    ASSERT_EQ(right[i], 0.0f) << i;
  }
  EXPECT_TRUE(h.instrument().isActive());

  // The rest of the tail, then the instrument turns inactive and writes nothing more.
  int32_t tail = 512;
  while (h.instrument().isActive() && tail < 44100) {
    h.renderBlock(512, left, right);
    tail += 512;
  }
  EXPECT_LE(tail, static_cast<int32_t>(Chorus::kTailSeconds * 44100.0f) + 2 * 512);
  EXPECT_FALSE(h.instrument().isActive());
  std::fill(left.begin(), left.end(), 0.25f);
  h.instrument().processBlock(left.data(), right.data(), 512);
  for (float v : left) ASSERT_EQ(v, 0.25f);
}

}  // namespace
