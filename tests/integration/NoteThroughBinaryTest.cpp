// A note played through the built Orbex.so: MIDI in through processEvents, sound out of
// processReplacing, measured.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "support/AntiDenormalRun.h"
#include "support/Measure.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using testsupport::PluginRig;
using testsupport::RigOptions;

// Copies the half-open range from (included) to to (excluded); the caller must keep from <= to <=
// samples.size().
std::vector<float> slice(const std::vector<float>& samples, size_t from, size_t to) {
  return std::vector<float>(samples.begin() + from, samples.begin() + to);
}

// (sample rate in Hz, MIDI note)
class NoteThroughBinary : public ::testing::TestWithParam<std::tuple<float, int32_t>> {
 protected:
  testsupport::ScratchConfig config;
};

TEST_P(NoteThroughBinary, ANoteSoundsAtItsOffsetAndPitchAndEndsAfterItsRelease) {
  const float rate = std::get<0>(GetParam());
  const int32_t note = std::get<1>(GetParam());
  const double expectedHz = 440.0 * std::exp2((note - 69) / 12.0);
  RigOptions options = RigOptions::library(ORBEX_PLUGIN_PATH);
  options.sampleRate = rate;
  PluginRig rig(options);
  ASSERT_TRUE(rig.start()) << rig.error();

  // The note starts 100 samples into the block rendered next, which lasts one second.
  rig.noteOn(100, note, 100);
  testsupport::Rendered held = rig.render(static_cast<int32_t>(rate));
  // Checked first and fatally, because a NaN or an infinity would make the level and pitch
  // measures below meaningless.
  ASSERT_TRUE(testsupport::allFinite(held.left));
  ASSERT_TRUE(testsupport::allFinite(held.right));
  // Nothing before the note's sample offset.
  EXPECT_TRUE(testsupport::isAntiDenormalRun(held.left.data(), 100));
  // Skips the first tenth of the second, 4410 samples at 44100 Hz, which holds the lead-in and the
  // start of the note.
  const std::vector<float> steady = slice(held.left, held.left.size() / 10, held.left.size());
  EXPECT_GT(testsupport::peak(steady), 0.01f);
  EXPECT_LT(testsupport::peak(steady), 1.0f);
  // Equal temperament at "Glo Tune" 440 Hz, within 0.2 % (3.5 cents).
  EXPECT_NEAR(testsupport::autocorrelationFrequency(steady, rate), expectedHz, expectedHz * 0.002);
  EXPECT_GT(testsupport::rms(slice(held.right, held.right.size() / 10, held.right.size())), 0.001f);

  rig.noteOff(0, note);
  // Four seconds give the release time to run out. Only the last 0.1 s is judged: at 44100 Hz,
  // samples 171990 up to 176400.
  testsupport::Rendered released = rig.render(static_cast<int32_t>(4 * rate));
  ASSERT_TRUE(testsupport::allFinite(released.left));
  const size_t lastTenth = released.left.size() - static_cast<size_t>(rate / 10);
  EXPECT_TRUE(testsupport::silent(slice(released.left, lastTenth, released.left.size())));
}

// Note 69 at two rates shows that the pitch does not move with the sample rate; notes 45, 69 and
// 93 at one rate, 110, 440 and 1760 Hz, show that it follows the note.
INSTANTIATE_TEST_SUITE_P(RatesAndNotes, NoteThroughBinary,
                         ::testing::Values(std::make_tuple(44100.0f, 69),
                                           std::make_tuple(48000.0f, 69),
                                           std::make_tuple(44100.0f, 45),
                                           std::make_tuple(44100.0f, 93)));

}  // namespace
