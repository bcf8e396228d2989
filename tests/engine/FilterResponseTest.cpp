// The voice filter measured from rendered audio: the response of each type, the slopes of the
// 12 and 24 dB types, where the cutoff lands for "Cutoff", key follow and sample rate, the
// resonance peak, and stability at the extremes of cutoff, resonance and modulation.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FilterRig.h"
#include "engine/filter/FilterCoefficients.h"

namespace {

double decibels(double gain) {
  return 20.0 * std::log10(gain);
}

const char* typeName(int32_t type) {
  static const char* const kNames[] = {"?",    "LP12", "LP24", "HP12", "HP24",
                                       "BP12", "BP24", "BR12", "BR24"};
  return type >= 1 && type <= 8 ? kNames[type] : "?";
}

// Normalized cutoff 0.625 puts the stage at about 1 kHz at 44.1 kHz; probes 3.3 octaves below
// and above it, and at it. Resonance 0.
TEST(FilterResponse, EachTypeShapesTheSpectrumAsItsNameSays) {
  constexpr double kCutoff = 0.625;
  const double centre = stageHz(kCutoff, 44100.0);
  ASSERT_NEAR(centre, 1000.0, 30.0);
  enum Shape { kLowPass, kHighPass, kBandPass, kBandReject };
  const struct {
    int32_t type;
    Shape shape;
  } cases[] = {
      {VoiceFilter::kLp12, kLowPass},    {VoiceFilter::kLp24, kLowPass},
      {VoiceFilter::kHp12, kHighPass},   {VoiceFilter::kHp24, kHighPass},
      {VoiceFilter::kBp12, kBandPass},   {VoiceFilter::kBp24, kBandPass},
      {VoiceFilter::kBr12, kBandReject}, {VoiceFilter::kBr24, kBandReject},
  };
  for (const auto& c : cases) {
    FilterRig rig;
    rig.set(VoiceFilter::kType, c.type);
    rig.setStreams(kCutoff, 0.0f, 1.0f);
    const double low = rig.gainAt(100.0);
    const double atCutoff = rig.gainAt(centre);
    const double high = rig.gainAt(10000.0);
    SCOPED_TRACE(typeName(c.type));
    switch (c.shape) {
      case kLowPass:
        EXPECT_NEAR(low, 1.0, 0.05);
        EXPECT_LT(high, 0.02);
        break;
      case kHighPass:
        EXPECT_LT(low, 0.02);
        EXPECT_GT(high, 0.8);
        break;
      case kBandPass:
        EXPECT_GT(atCutoff, 0.5);
        EXPECT_LT(low, atCutoff * 0.15);
        EXPECT_LT(high, atCutoff * 0.15);
        break;
      case kBandReject:
        // One stage sums its new low-pass with its high-pass, which leaves about f of the input
        // at the centre (f = 0.143 here); the second stage notches that again.
        EXPECT_NEAR(low, 1.0, 0.05);
        EXPECT_GT(high, 0.8);
        EXPECT_LT(atCutoff, c.type == VoiceFilter::kBr12 ? 0.16 : 0.03);
        break;
    }
  }
}

// The band-pass types peak at the stage frequency and the band-reject types notch there: the
// extreme of a sweep in 2% steps lies within 5% of it (the band-pass output of a discrete stage
// peaks a little above its poles).
TEST(FilterResponse, BandTypesPeakOrNotchAtTheCutoff) {
  constexpr double kCutoff = 0.6;
  const double centre = stageHz(kCutoff, 44100.0);
  for (int32_t type :
       {VoiceFilter::kBp12, VoiceFilter::kBp24, VoiceFilter::kBr12, VoiceFilter::kBr24}) {
    const bool peak = type == VoiceFilter::kBp12 || type == VoiceFilter::kBp24;
    double bestHz = 0.0;
    double best = peak ? 0.0 : 1e9;
    for (double hz = centre * 0.7; hz < centre * 1.4; hz *= 1.02) {
      FilterRig rig;
      rig.set(VoiceFilter::kType, type);
      rig.setStreams(kCutoff, 0.3f, 1.0f);
      const double gain = rig.gainAt(hz, 0.5);
      if (peak ? gain > best : gain < best) {
        best = gain;
        bestHz = hz;
      }
    }
    EXPECT_NEAR(bestHz / centre, 1.0, 0.05) << typeName(type) << " at " << bestHz;
  }
}

// Slope between one and two octaves beyond the stage frequency, in dB per octave: about 12 for
// one stage and 24 for two (the band-pass types: half of it on either side).
TEST(FilterResponse, TwentyFourDbTypesAreSteeperThanTwelveDbTypes) {
  constexpr double kCutoff = 0.5;  // about 430 Hz
  const double centre = stageHz(kCutoff, 44100.0);
  const struct {
    int32_t type;
    double fromHz, toHz;      // the octave measured, beyond the cutoff
    double slopeDbPerOctave;  // expected fall (positive: falls towards toHz)
  } cases[] = {
      {VoiceFilter::kLp12, centre * 4.0, centre * 8.0, 12.0},
      {VoiceFilter::kLp24, centre * 4.0, centre * 8.0, 24.0},
      {VoiceFilter::kHp12, centre / 4.0, centre / 8.0, 12.0},
      {VoiceFilter::kHp24, centre / 4.0, centre / 8.0, 24.0},
      {VoiceFilter::kBp12, centre * 4.0, centre * 8.0, 6.0},
      {VoiceFilter::kBp24, centre * 4.0, centre * 8.0, 12.0},
      {VoiceFilter::kBp12, centre / 4.0, centre / 8.0, 6.0},
      {VoiceFilter::kBp24, centre / 4.0, centre / 8.0, 12.0},
  };
  for (const auto& c : cases) {
    FilterRig rig;
    rig.set(VoiceFilter::kType, c.type);
    rig.setStreams(kCutoff, 0.0f, 1.0f);
    const double fall = decibels(rig.gainAt(c.fromHz)) - decibels(rig.gainAt(c.toHz));
    EXPECT_NEAR(fall, c.slopeDbPerOctave, c.slopeDbPerOctave * 0.15)
        << typeName(c.type) << " from " << c.fromHz << " Hz";
  }
  // The two-stage notch is wider: a quarter octave off the centre it still removes more.
  for (double offset : {1.19, 1.0 / 1.19}) {
    FilterRig one, two;
    one.set(VoiceFilter::kType, VoiceFilter::kBr12);
    two.set(VoiceFilter::kType, VoiceFilter::kBr24);
    one.setStreams(kCutoff, 0.0f, 1.0f);
    two.setStreams(kCutoff, 0.0f, 1.0f);
    EXPECT_LT(two.gainAt(centre * offset), one.gainAt(centre * offset) * 0.8) << offset;
  }
}

// "Cutoff" in Hz and "Cut KeyF" through the reported cutoff, as the voice hands it over, to
// the measured ringing frequency at full resonance (within 2%: the filter's cubic for
// 2^(10 c - 10) is up to 1.5% off the exact power).
TEST(FilterResponse, CutoffAndKeyFollowPlaceTheResonance) {
  const struct {
    int32_t cutoffHz;
    int32_t keyFollowPercent;
    int32_t note;
    double normalized;  // expected normalized cutoff
  } cases[] = {
      {1000, 0, 60, normalizedCutoffOf(1000.0)},
      {2500, 0, 60, normalizedCutoffOf(2500.0)},
      {5000, 0, 60, 0.75},
      {10000, 0, 60, 0.875},
      {20000, 0, 60, 1.0},
      {2500, 0, 84, normalizedCutoffOf(2500.0)},            // no key follow: the note is ignored
      {2500, 100, 72, normalizedCutoffOf(2500.0) + 0.125},  // one octave of cutoff per octave
      {2500, 100, 48, normalizedCutoffOf(2500.0) - 0.125},
      {2500, 50, 84, normalizedCutoffOf(2500.0) + 0.125},  // half: 1/16 per octave
  };
  for (const auto& c : cases) {
    FilterRig rig(44100.0f, c.note);
    rig.set(VoiceFilter::kCutoff, c.cutoffHz);
    rig.set(VoiceFilter::kCutKeyF, c.keyFollowPercent);
    rig.set(VoiceFilter::kResonance, 100);
    const float reported = rig.filter.reportValue(VoiceFilter::kReportCutoff);
    EXPECT_NEAR(reported, c.normalized, 1e-4);
    rig.setStreams(reported, rig.filter.reportValue(VoiceFilter::kReportResonance), 1.0f);
    EXPECT_NEAR(rig.ringingHz() / stageHz(c.normalized, 44100.0), 1.0, 0.02)
        << c.cutoffHz << " Hz, key follow " << c.keyFollowPercent << ", note " << c.note;
  }
}

// At and below 78.125 Hz the normalized cutoff is 0 or less, and every such setting sounds the
// same lowest cutoff; cutoff entries above 1.0 sound like 1.0.
TEST(FilterResponse, CutoffBeyondTheRangeSoundsLikeItsEnd) {
  const auto render = [](float normalized) {
    FilterRig rig;
    rig.setStreams(normalized, 0.5f, 1.0f);
    return rig.run(FilterRig::noise(0.5f, 4096));
  };
  FilterRig rig;
  for (int32_t hz : {40, 60, 78}) {
    rig.set(VoiceFilter::kCutoff, hz);
    const float reported = rig.filter.reportValue(VoiceFilter::kReportCutoff);
    EXPECT_LE(reported, 0.0f) << hz;
    EXPECT_EQ(render(reported), render(0.0f)) << hz;
  }
  EXPECT_EQ(render(1.7f), render(1.0f));
  EXPECT_NE(render(0.99f), render(1.0f));
}

TEST(FilterResponse, ResonancePeakGrowsWithResonance) {
  constexpr float kCutoff = 0.6f;
  double previous = 0.0;
  for (float resonance : {0.0f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
    // Probed where the filter rings: at full resonance the peak is only 1% wide.
    FilterRig ringing;
    ringing.setStreams(kCutoff, resonance, 1.0f);
    const double centre = resonance > 0.0f ? ringing.ringingHz() : stageHz(kCutoff, 44100.0);
    FilterRig rig;
    rig.setStreams(kCutoff, resonance, 1.0f);
    const double peak = rig.gainAt(centre, 2.0);
    EXPECT_GT(peak, previous * 1.3) << resonance;
    previous = peak;
  }
  // k = 0.01 at full resonance: the peak of the low-pass stage is about 1 / k.
  EXPECT_NEAR(previous, 100.0, 10.0);

  // Resonance entries beyond 0..1 (routes) sound like the ends of the range.
  const auto render = [](float resonance) {
    FilterRig rig;
    rig.set(VoiceFilter::kType, VoiceFilter::kBp12);
    rig.setStreams(0.5f, resonance, 1.0f);
    return rig.run(FilterRig::noise(0.5f, 4096));
  };
  EXPECT_EQ(render(3.0f), render(1.0f));
  EXPECT_EQ(render(-2.0f), render(0.0f));
  EXPECT_NE(render(0.95f), render(1.0f));
}

// The rate scale keeps a cutoff at the same frequency in Hz at higher rates. It scales g, and
// f = (2 - g) g follows it to within g / 2, so the check is made where g is small; towards the
// top of the range the stage's frequency rises with the rate. Up to 44.1 kHz the coefficients
// are those of 44.1 kHz, so there the frequency follows the rate.
TEST(FilterResponse, RateScaleKeepsTheCutoffInHz) {
  constexpr float kCutoff = 0.45f;  // about 80 Hz
  FilterRig reference(44100.0f);
  reference.setStreams(kCutoff, 1.0f, 1.0f);
  const double referenceHz = reference.ringingHz();
  EXPECT_NEAR(referenceHz / stageHz(kCutoff, 44100.0), 1.0, 0.01);
  const struct {
    float rate;
    float scale;
    double expectedHz;
  } cases[] = {
      {48000.0f, 0.91875f, referenceHz},
      {96000.0f, 0.459375f, referenceHz},
      {192000.0f, 0.2296875f, referenceHz},
      {32000.0f, 1.0f, referenceHz * 32000.0 / 44100.0},
      {22050.0f, 1.0f, referenceHz * 22050.0 / 44100.0},
  };
  for (const auto& c : cases) {
    FilterRig rig(c.rate);
    EXPECT_FLOAT_EQ(rig.filter.rateScale(), c.scale) << c.rate;
    rig.setStreams(kCutoff, 1.0f, 1.0f);
    EXPECT_NEAR(rig.ringingHz(static_cast<size_t>(c.rate / 2.0f)) / c.expectedHz, 1.0, 0.01)
        << c.rate;
  }
}

// Every type at the extremes of cutoff and resonance, with loud noise, a loud square and the
// cutoff thrown about at every control step: finite and bounded. The low-pass outputs are
// limited to 1 by the filter's own state limits; the others stay within a few times the input
// (about 11 at most here), where a resonant stage without the limits reaches its linear gain
// 1 / k = 100.
TEST(FilterResponse, StaysFiniteAndBoundedAtTheExtremes) {
  const float cutoffs[] = {-3.0f, 0.0f, 0.3f, 0.8f, 1.0f, 4.0f};
  const float resonances[] = {0.0f, 1.0f, 25.0f};
  const float bounds[] = {0.0f, 1.0f, 1.0f, 25.0f, 25.0f, 25.0f, 25.0f, 25.0f, 25.0f};
  const std::vector<float> square = [] {
    std::vector<float> x(8192);
    for (size_t i = 0; i < x.size(); ++i) x[i] = (i / 20) % 2 ? 1.0f : -1.0f;
    return x;
  }();
  const std::vector<float> noise = FilterRig::noise(1.0f, 8192);

  for (int32_t type = VoiceFilter::kLp12; type <= VoiceFilter::kBr24; ++type) {
    float peak = 0.0f;
    bool finite = true;
    const auto check = [&](const std::vector<float>& y) {
      for (float v : y) {
        finite = finite && std::isfinite(v);
        peak = std::max(peak, std::fabs(v));
      }
    };
    for (float cutoff : cutoffs) {
      for (float resonance : resonances) {
        for (const std::vector<float>* signal : {&noise, &square}) {
          FilterRig rig;
          rig.set(VoiceFilter::kType, type);
          rig.setStreams(cutoff, resonance, 1.0f);
          check(rig.run(*signal));
        }
      }
    }
    // Cutoff modulated at the control rate, anywhere in and beyond the range, at full
    // resonance; NaN entries count as the bottom of their range.
    FilterRig rig;
    rig.set(VoiceFilter::kType, type);
    rig.setStreams(0.5f, 1.0f, 1.0f);
    uint32_t step = 0;
    check(rig.run(square, kMaxChunkSamples, [&] {
      for (float& entry : rig.cutoff) entry = static_cast<float>((++step * 37) % 29) / 20.0f - 0.2f;
      rig.cutoff[3] = std::numeric_limits<float>::quiet_NaN();
      rig.resonance[5] = std::numeric_limits<float>::quiet_NaN();
    }));
    EXPECT_TRUE(finite) << typeName(type);
    EXPECT_LE(peak, bounds[type]) << typeName(type);
    EXPECT_GT(peak, 0.1f) << typeName(type);
  }
}

}  // namespace
