// orbex-wav-compare's measure: the largest difference of one sample between two float renders,
// and the files it refuses to compare.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "crosscheck/WavDifference.h"
#include "host/lib/WavWriter.h"

namespace {

// Takes interleaved stereo, so the frame count is half the vector's size. A name used before is
// written again in the same scratch folder. The checks are EXPECT because ASSERT cannot be used in
// a function that returns a value.
std::string writeFloatWav(const std::string& name, const std::vector<float>& stereo, int rate) {
  const std::string path = hosttest::scratchFolder() + "/" + name;
  WavWriter wav;
  EXPECT_TRUE(wav.open(path, rate, 2, WavFormat::kFloat32, stereo.size() / 2));
  EXPECT_TRUE(wav.write(stereo.data(), stereo.size() / 2));
  EXPECT_TRUE(wav.close());
  return path;
}

std::vector<float> sine(size_t frames) {
  std::vector<float> stereo(2 * frames);
  // The peak of 0.5 leaves headroom, so the offsets added later stay within full scale.
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = 0.5f * std::sin(0.01f * i);
  return stereo;
}

TEST(WavDifference, MeasuresTheLargestDifferenceOfOneSampleAndWhere) {
  const std::vector<float> reference = sine(1000);
  const std::string first = writeFloatWav("reference.wav", reference, 44100);

  crosscheck::WavDifference same = crosscheck::compareWavFiles(first, first);
  ASSERT_TRUE(same.comparable);
  EXPECT_EQ(same.largest, 0.0);
  // A difference of zero has no finite level in decibels, hence minus infinity.
  EXPECT_EQ(same.largestDecibels(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(same.frames, 1000);
  EXPECT_EQ(same.channels, 2);

  struct Case {
    // Index into the interleaved samples: 2 * 700 + 1 is the right channel of frame 700.
    size_t sample;
    float offset;
    double decibels;
  } cases[] = {{2 * 700 + 1, 1e-6f, -120.0}, {0, 1e-4f, -80.0}, {2 * 999, -0.01f, -40.0}};
  for (const Case& c : cases) {
    std::vector<float> changed = reference;
    // An offset of 1e-6 should measure 20 * log10(1e-6) = -120 dB. Adding it to a float rounds
    // slightly, which the 0.5 dB tolerance absorbs.
    changed[c.sample] += c.offset;
    // Beside the changed sample a smaller difference, which must not be the one reported.
    changed[(c.sample + 2) % changed.size()] += c.offset / 4;
    const crosscheck::WavDifference difference =
        crosscheck::compareWavFiles(first, writeFloatWav("changed.wav", changed, 44100));
    ASSERT_TRUE(difference.comparable);
    EXPECT_NEAR(difference.largestDecibels(), c.decibels, 0.5) << c.sample;
    // The position is reported in frames, so both channels of a frame give the same number: sample
    // 1401 is frame 700.
    EXPECT_EQ(difference.largestAt, static_cast<int64_t>(c.sample / 2));
  }

  std::vector<float> broken = reference;
  // Comparisons with NaN are false, so a plain running maximum would pass over it. It must instead
  // measure above 0 dB, and as a number, since NaN would fail this check too.
  broken[10] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_GT(
      crosscheck::compareWavFiles(first, writeFloatWav("nan.wav", broken, 44100)).largestDecibels(),
      0.0);
}

TEST(WavDifference, FilesOfAnotherShapeOrMissingAreNotCompared) {
  const std::string first = writeFloatWav("reference.wav", sine(1000), 44100);
  // One frame fewer, another sample rate, and a file that does not exist.
  const std::string paths[] = {writeFloatWav("shorter.wav", sine(999), 44100),
                               writeFloatWav("rate.wav", sine(1000), 48000),
                               hosttest::scratchFolder() + "/missing.wav"};
  for (const std::string& other : paths) {
    const crosscheck::WavDifference difference = crosscheck::compareWavFiles(first, other);
    EXPECT_FALSE(difference.comparable) << other;
    // A refusal must also say why.
    EXPECT_FALSE(difference.problem.empty()) << other;
  }
}

}  // namespace
