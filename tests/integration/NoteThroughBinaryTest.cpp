// A note played through the built Orbex.so: MIDI in through processEvents, sound out of
// processReplacing, measured.
#include <gtest/gtest.h>

#include <vector>

#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using testsupport::PluginRig;
using testsupport::RigOptions;

std::vector<float> slice(const std::vector<float>& samples, size_t from, size_t to) {
  return std::vector<float>(samples.begin() + from, samples.begin() + to);
}

class NoteThroughBinary : public ::testing::TestWithParam<float> {
 protected:
  testsupport::ScratchConfig config;
};

TEST_P(NoteThroughBinary, ANoteSoundsAtItsOffsetAndPitchAndEndsAfterItsRelease) {
  const float rate = GetParam();
  RigOptions options = RigOptions::library(ORBEX_PLUGIN_PATH);
  options.sampleRate = rate;
  PluginRig rig(options);
  ASSERT_TRUE(rig.start()) << rig.error();

  rig.noteOn(100, 69, 100);
  testsupport::Rendered held = rig.render(static_cast<int32_t>(rate));
  ASSERT_TRUE(testsupport::allFinite(held.left));
  ASSERT_TRUE(testsupport::allFinite(held.right));
  // Nothing before the note's sample offset.
  EXPECT_TRUE(testsupport::isAntiDenormalRun(held.left.data(), 100));
  const std::vector<float> steady = slice(held.left, held.left.size() / 10, held.left.size());
  EXPECT_GT(testsupport::peak(steady), 0.01f);
  EXPECT_LT(testsupport::peak(steady), 1.0f);
  EXPECT_NEAR(testsupport::zeroCrossingFrequency(steady, rate), 440.0, 0.5);
  EXPECT_GT(testsupport::rms(slice(held.right, held.right.size() / 10, held.right.size())), 0.001f);

  rig.noteOff(0, 69);
  testsupport::Rendered released = rig.render(static_cast<int32_t>(4 * rate));
  ASSERT_TRUE(testsupport::allFinite(released.left));
  const size_t lastTenth = released.left.size() - static_cast<size_t>(rate / 10);
  EXPECT_TRUE(testsupport::silent(slice(released.left, lastTenth, released.left.size())));
}

INSTANTIATE_TEST_SUITE_P(Rates, NoteThroughBinary, ::testing::Values(44100.0f, 48000.0f));

}  // namespace
