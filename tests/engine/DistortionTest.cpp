// The voice's waveshaper on its own: the three curves as tables of input -> output, the
// pass-through at "Intense" 0, adding versus replacing, the "Modula" streams and the refusal
// without a parameter set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/EngineConstants.h"
#include "engine/effects/Distortion.h"
#include "modules/TypeTag.h"

namespace {

class DistortionFixture : public ::testing::Test {
 protected:
  // The table has to exist before configure can store values in it, and noteOn is what gives the
  // voice its parameter set; without that call process writes nothing. Input and output are
  // separate buffers here, which makes process add to the output.
  void SetUp() override {
    distortion_.buildTable(&table_, 1);
    distortion_.setSharedBus(0, input_);
    distortion_.setInstrumentBus(0, 0, output_);
    distortion_.setSampleRate(44100.0f);
    distortion_.noteOn(0, NoteEvent{60, 100}, false, false);
  }

  // Takes "Intense" in percent, 0 to 100, while hardCurve takes the same strength as a fraction.
  // The new values apply from the next process call, with no new note needed.
  void configure(int32_t type, int32_t intensePercent) {
    distortion_.setValue(0, Distortion::kType, type);
    distortion_.setValue(0, Distortion::kIntense, intensePercent);
  }

  // One sample through the curve, into a cleared bus.
  float shape(float x) {
    input_[0] = x;
    // Because process adds, a value left from the previous call would be summed into the result.
    output_[0] = 0.0f;
    distortion_.process(1);
    return output_[0];
  }

  ParamTable* table_ = nullptr;
  Distortion distortion_;
  float input_[kBusSamples] = {};
  float output_[kBusSamples] = {};
};

// The hard curve written out once more, for points between the quoted ones.
float hardCurve(float x, float intensity) {
  // The fourth root makes low settings bite early: strength 0.01 already gives k of about 0.316,
  // and 0.5 gives about 0.841.
  const float k = std::pow(intensity, 0.25f);
  // A saturating part weighted by k plus a linear part weighted by 1 - k. At k = 0 only x itself
  // remains; at k = 1 the 1.001 still leaves 0.001 in the denominator, so an input of 0 does not
  // divide by zero. For x = 0.5 and strength 0.5 the result is about 0.334.
  return (0.4f * k / (std::fabs(x) + (1.001f - k)) + (1.0f - k)) * x;
}

struct CurvePoint {
  int32_t type;
  int32_t intensePercent;
  float input;
  float expected;
};

TEST_F(DistortionFixture, CurvesMapInputsToTheirShapedValues) {
  // The soft points at full strength fit 2.5x - 2x|x|: 0.625 gives 1.5625 - 0.78125 = 0.78125, and
  // 1.5 gives 3.75 - 4.5 = -0.75, past the fold. At 50 percent the result lies halfway between
  // input and full curve: for 0.5, between 0.5 and 0.75, so 0.625.
  const CurvePoint points[] = {
      // "Intense" 0 passes every input unchanged, whatever the curve.
      {Distortion::kHard, 0, 0.7f, 0.7f},
      {Distortion::kHard, 0, -1.3f, -1.3f},
      {Distortion::kSoft, 0, 0.7f, 0.7f},
      {Distortion::kSoft, 0, -1.3f, -1.3f},
      // Hard at full strength saturates towards +-0.4.
      {Distortion::kHard, 100, 1.0f, 0.4f / 1.001f},
      {Distortion::kHard, 100, 0.1f, 0.04f / 0.101f},
      {Distortion::kHard, 100, -1.0f, -0.4f / 1.001f},
      {Distortion::kHard, 100, 10.0f, 4.0f / 10.001f},
      {Distortion::kHard, 100, 0.0f, 0.0f},
      {Distortion::kHard, 50, 0.5f, hardCurve(0.5f, 0.5f)},
      {Distortion::kHard, 1, -0.25f, hardCurve(-0.25f, 0.01f)},
      // Soft at full strength: gain 2.5 near 0, peak 0.78125 at 0.625, folding back beyond.
      {Distortion::kSoft, 100, 1.0f, 0.5f},
      {Distortion::kSoft, 100, 0.625f, 0.78125f},
      {Distortion::kSoft, 100, 1.5f, -0.75f},
      {Distortion::kSoft, 100, -0.625f, -0.78125f},
      {Distortion::kSoft, 100, 0.01f, 0.0248f},
      {Distortion::kSoft, 50, 0.5f, 0.625f},
  };
  // One instance runs through all the points, so this also checks that a change of curve or
  // strength leaves nothing behind from the point before.
  for (const CurvePoint& p : points) {
    configure(p.type, p.intensePercent);
    EXPECT_NEAR(shape(p.input), p.expected, 1e-5f)
        << "type " << p.type << " intense " << p.intensePercent << " input " << p.input;
  }
}

TEST_F(DistortionFixture, QuotedHardPointsAreAboutTheirValues) {
  configure(Distortion::kHard, 100);
  EXPECT_NEAR(shape(1.0f), 0.3996f, 5e-5f);
  EXPECT_NEAR(shape(0.1f), 0.396f, 5e-4f);
}

TEST_F(DistortionFixture, HardCurveIsOddMonotonicAndBoundedAtFullStrength) {
  configure(Distortion::kHard, 100);
  // Lies below every output expected here, so the first comparison, at x = 0, passes.
  float previous = -1.0f;
  for (float x = 0.0f; x <= 4.0f; x += 0.01f) {
    const float y = shape(x);
    EXPECT_GE(y, previous) << x;
    EXPECT_LT(y, 0.4f) << x;
    EXPECT_FLOAT_EQ(shape(-x), -y) << x;
    previous = y;
  }
}

TEST_F(DistortionFixture, AddsIntoASeparateBusAndReplacesInPlace) {
  // Soft at full strength turns 1.0 into 0.5, so adding onto 0.25 must give 0.75.
  configure(Distortion::kSoft, 100);
  for (int32_t i = 0; i < 64; ++i) {
    input_[i] = 1.0f;
    output_[i] = 0.25f;
  }
  distortion_.process(64);
  for (int32_t i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(output_[i], 0.75f) << i;

  // Reading and writing the same buffer: the curve replaces each sample.
  distortion_.setInstrumentBus(0, 0, input_);
  // Adding in place would give 1.5 instead of 0.5.
  distortion_.process(64);
  for (int32_t i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(input_[i], 0.5f) << i;

  // The kernels behind process, on buffers handed to them.
  float in[64], out[64];
  std::fill(std::begin(in), std::end(in), 1.0f);
  std::fill(std::begin(out), std::end(out), 0.25f);
  // The kernels take no settings as arguments; they shape with the soft curve configured at the
  // top of the test.
  distortion_.shapeAdding(in, out, 64);
  for (int32_t i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(out[i], 0.75f) << i;
  // The adding kernel must have left its input at 1.0 for this to come out at 0.5.
  distortion_.shapeReplacing(in, 64);
  for (int32_t i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(in[i], 0.5f) << i;
}

TEST_F(DistortionFixture, ProcessesExactlyTheRequestedSamples) {
  // Strength 0 passes samples through, so each processed one reads exactly 1.0 and the untouched
  // sixth one keeps its 0.
  configure(Distortion::kHard, 0);
  for (float& x : input_) x = 1.0f;
  distortion_.process(5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(output_[i], 1.0f);
  EXPECT_FLOAT_EQ(output_[5], 0.0f);
}

TEST_F(DistortionFixture, ReportsItsIntensity) {
  configure(Distortion::kHard, 35);
  EXPECT_FLOAT_EQ(distortion_.reportValue(Distortion::kReportIntensity), 0.35f);
  // An index other than the intensity's reports 0 here.
  EXPECT_FLOAT_EQ(distortion_.reportValue(1), 0.0f);
}

TEST(Distortion, WithoutAParameterSetNothingIsWrittenOrReported) {
  ParamTable* table = nullptr;
  Distortion distortion;
  distortion.buildTable(&table, 1);
  float input[16];
  float output[16] = {};
  for (float& x : input) x = 0.5f;
  distortion.setSharedBus(0, input);
  distortion.setInstrumentBus(0, 0, output);
  distortion.setSampleRate(44100.0f);
  // The wiring is complete except for noteOn, so the voice has no parameter set; process must then
  // return without touching the output.
  distortion.process(16);
  for (float y : output) EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(distortion.reportValue(Distortion::kReportIntensity), 0.0f);
}

TEST(Distortion, RunsWhateverTheSampleRate) {
  // The -1 marks the run in which setSampleRate is never called.
  for (float rate : {-1.0f, 8000.0f, 22000.0f, 384000.0f}) {
    ParamTable* table = nullptr;
    Distortion distortion;
    distortion.buildTable(&table, 1);
    float input[8];
    float output[8] = {};
    std::fill(input, input + 8, 0.5f);
    distortion.setSharedBus(0, input);
    distortion.setInstrumentBus(0, 0, output);
    if (rate > 0.0f) distortion.setSampleRate(rate);
    distortion.noteOn(0, NoteEvent{60, 100}, false, false);
    distortion.process(8);
    // No parameter is set, so "Intense" stays at its default of 0 and the input passes unchanged.
    for (float y : output) EXPECT_FLOAT_EQ(y, 0.5f) << rate;
  }
}

TEST(Distortion, TableAndTag) {
  ParamTable* table = nullptr;
  Distortion distortion;
  // Two rows are built and the checks read row 1, which shows that the descriptions are filled in
  // beyond the first row.
  distortion.buildTable(&table, 2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(distortion.typeTag(), 0x56443031u);
  EXPECT_EQ(table->paramCount(), Distortion::kParamCount);
  EXPECT_STREQ(table->namePtr(1, Distortion::kIntense), "Intense");
  EXPECT_STREQ(table->namePtr(1, Distortion::kType), "Type ");
  EXPECT_STREQ(table->namePtr(1, Distortion::kOnOff), "S0 On/Off");
  const ParamDesc& type = table->at(1, Distortion::kType);
  EXPECT_EQ(type.kind(), ParamKind::List);
  EXPECT_EQ(type.max(), 2);
  char item[8];
  // Choosing the item by its text must change the value that the reference taken above reads, both
  // as text and as number.
  table->row(1)[Distortion::kType].setText("Modula");
  type.itemText(item, sizeof item);
  EXPECT_STREQ(item, "Modula");
  EXPECT_EQ(type.value(), Distortion::kModula);
  EXPECT_EQ(table->at(1, Distortion::kIntense).defaultValue(), 0);
  EXPECT_TRUE(table->at(1, Distortion::kOnOff).isOn());
}

TEST_F(DistortionFixture, ModulaWithoutStreamsIsTheHardCurveAtIntense) {
  // No sources have been set, so the strength comes from "Intense": 70 percent is 0.7.
  configure(Distortion::kModula, 70);
  for (float x : {-2.0f, -0.3f, 0.0f, 0.2f, 1.0f}) EXPECT_FLOAT_EQ(shape(x), hardCurve(x, 0.7f));
}

TEST_F(DistortionFixture, ModulaFollowsItsStreamsPerControlStep) {
  // Strength 0.99 (the stream's 1.5 is clamped), level ramping 0 -> 1 over the first step and
  // holding at 1 over the second.
  const float strength[2] = {1.5f, 1.5f};
  const float level[2] = {1.0f, 1.0f};
  distortion_.setSources(strength, level);
  // With "Intense" at 0 the input would pass unchanged, so any shaping seen below comes from the
  // strength stream.
  configure(Distortion::kModula, 0);
  for (int32_t i = 0; i < 16; ++i) input_[i] = 1.0f;
  distortion_.process(16);
  const float k = std::pow(0.99f, 0.25f);
  // The hard curve for an input of 1.0 at strength 0.99, about 0.4001 before the level is applied.
  const float shaped = (1.0f - k) + 1.0f / (1.0f + (1.001f - k)) * k * 0.4f;
  // A control step lasts 8 samples, and the ramp reaches its target on the last of them: sample 0
  // has level 1/8, sample 7 has level 1.
  for (int32_t i = 0; i < 8; ++i) EXPECT_NEAR(output_[i], shaped * (i + 1) / 8.0f, 1e-6f) << i;
  for (int32_t i = 8; i < 16; ++i) EXPECT_NEAR(output_[i], shaped, 1e-6f) << i;
  EXPECT_FLOAT_EQ(distortion_.amplitude(), 1.0f);

  // The level persists into the next call and ramps from there.
  const float half[1] = {0.5f};
  // The level array has a single entry, enough for the one control step of 8 samples processed
  // next.
  distortion_.setSources(strength, half);
  std::memset(output_, 0, sizeof output_);
  distortion_.process(8);
  // Sample 3 is the fourth of the ramp from 1 down to 0.5, so its level is 0.75.
  EXPECT_NEAR(output_[3], shaped * (1.0f - 0.5f * 4.0f / 8.0f), 1e-6f);
  EXPECT_FLOAT_EQ(distortion_.amplitude(), 0.5f);
}

TEST_F(DistortionFixture, ExtremeSettingsStayFinite) {
  // Inputs up to +-240, far beyond the oscillators' range.
  for (int32_t i = 0; i < kBusSamples; ++i)
    input_[i] = static_cast<float>(i % 7 - 3) * 0.8f * (i % 3 == 0 ? 100.0f : 1.0f);
  const float zero[kStreamEntries] = {};
  // All 24 combinations run on one instance, so state such as the "Modula" level carries over from
  // one to the next.
  for (int32_t type : {Distortion::kHard, Distortion::kSoft, Distortion::kModula}) {
    for (int32_t intense : {0, 1, 99, 100}) {
      for (bool streams : {false, true}) {
        // Null pointers select the runs without streams; the others get zero strength and zero
        // level.
        distortion_.setSources(streams ? zero : nullptr, streams ? zero : nullptr);
        configure(type, intense);
        std::memset(output_, 0, sizeof output_);
        distortion_.process(kBusSamples);
        // Only finiteness is required, not a small result: the soft curve at full strength takes
        // 240 to about -114600.
        for (float y : output_) ASSERT_TRUE(std::isfinite(y)) << type << " " << intense;
      }
    }
  }
}

}  // namespace
