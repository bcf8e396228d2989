/*
 * Checks a single parameter descriptor on its own: how its stored integer turns into a position
 * from 0 to 1, a real value, a gain or a pitch ratio, and how positions and texts turn back into
 * the integer. Each test defines a descriptor, changes it through a setter and reads the derived
 * values, which have to follow at once. Out-of-range input is mostly clamped, and empty ranges and
 * missing texts have defined results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "modules/ParamDesc.h"

namespace {

// The default is the minimum, so a new descriptor starts at the low end of its range.
ParamDesc numeric(int32_t min, int32_t max, float curve = 0.0f, int32_t decimals = 0) {
  ParamDesc desc;
  desc.defineNumeric("N", "", curve, min, max, decimals, min, 0);
  return desc;
}

TEST(ParamDesc, FreshDescriptorHasNeutralDerivedValues) {
  ParamDesc desc;
  EXPECT_EQ(desc.kind(), ParamKind::None);
  EXPECT_EQ(desc.scale(), 1);
  EXPECT_FLOAT_EQ(desc.semitoneRatio(), 1.0f);
  EXPECT_EQ(desc.name(), nullptr);
}

TEST(ParamDesc, VersionParameter) {
  ParamDesc desc;
  desc.defineNumeric("Version", "", 0.0f, 200, 9900, 2, 200, 0);
  EXPECT_EQ(desc.value(), 200);
  EXPECT_FLOAT_EQ(desc.realValue(), 2.0f);
  EXPECT_FLOAT_EQ(desc.normalized(), 0.0f);
  EXPECT_EQ(desc.scale(), 100);
}

struct PositionCase {
  int32_t min, max;
  float position;
  int32_t expected;
};

class SetNormalizedRounding : public ::testing::TestWithParam<PositionCase> {};

TEST_P(SetNormalizedRounding, CountsANearWholeStepAsThatStep) {
  const PositionCase c = GetParam();
  ParamDesc desc = numeric(c.min, c.max);
  desc.setNormalized(c.position);
  EXPECT_EQ(desc.value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetNormalizedRounding,
    ::testing::Values(PositionCase{0, 100, 0.5f, 50}, PositionCase{0, 100, 0.9995f, 100},
                      PositionCase{0, 100, 0.998f, 99}, PositionCase{-100, 100, 0.25f, -50},
                      PositionCase{-100, 100, 0.2525f, -49}, PositionCase{0, 100, -3.0f, 0},
                      PositionCase{0, 100, 7.0f, 100}, PositionCase{0, 100, NAN, 0},
                      PositionCase{5, 5, 0.7f, 5}));

TEST(ParamDesc, CurvedPositions) {
  ParamDesc desc = numeric(1, 10000, 4.0f);
  desc.setValue(1);
  EXPECT_FLOAT_EQ(desc.normalized(), 0.0f);
  desc.setValue(10000);
  EXPECT_FLOAT_EQ(desc.normalized(), 1.0f);
  desc.setValue(5000);
  // The expected number fits ln(1 + x * (e^4 - 1)) / 4 with x = 4999 / 9999, so a positive curve
  // spreads the low values over more of the travel.
  EXPECT_NEAR(desc.normalized(), 0.8312, 1e-4);
}

// The switch to the curved formula lies between 0.005 and 0.02; a curve near zero would otherwise
// divide by almost nothing.
TEST(ParamDesc, CurveThresholdSeparatesLinearFromCurved) {
  ParamDesc nearlyLinear = numeric(0, 100, 0.005f);
  nearlyLinear.setValue(50);
  EXPECT_FLOAT_EQ(nearlyLinear.normalized(), 0.5f);
  ParamDesc curved = numeric(0, 100, 0.02f);
  curved.setValue(50);
  EXPECT_NE(curved.normalized(), 0.5f);
}

TEST(ParamDesc, OwnPositionRoundTripsForEveryValue) {
  for (float curve : {0.0f, 4.0f, -3.0f, 0.02f}) {
    ParamDesc desc = numeric(-500, 10000, curve);
    for (int32_t v = -500; v <= 10000; ++v) {
      desc.setValue(v);
      desc.setNormalized(desc.normalized());
      ASSERT_EQ(desc.value(), v) << "curve " << curve;
    }
  }
}

TEST(ParamDesc, EmptyRange) {
  ParamDesc desc = numeric(5, 5);
  // With minimum equal to maximum there is no span to divide by, so fixed answers are given: 0 for
  // the value, 0.5 for the default.
  EXPECT_FLOAT_EQ(desc.normalized(), 0.0f);
  EXPECT_FLOAT_EQ(desc.normalizedDefault(), 0.5f);
}

TEST(ParamDesc, DecibelLevels) {
  ParamDesc desc;
  // Levels are stored in fifths of a decibel: 9 dB is 45, and -18 dB would be -90. One more step
  // below, -91, stands for silence with gain 0. The gain doubles every 30 steps, so -30 gives
  // exactly 0.5, where the usual 10^(-6/20) would give 0.5012 and miss the tolerance.
  desc.defineDecibel("Level", -18, 9, -30);
  EXPECT_EQ(desc.min(), -91);
  EXPECT_EQ(desc.max(), 45);
  EXPECT_EQ(desc.value(), -30);
  EXPECT_NEAR(desc.decibelGain(), 0.5f, 1e-6);
  EXPECT_TRUE(desc.hasFlag(ParamFlags::kMinusInfinityAtMin));
  desc.setValue(-91);
  EXPECT_FLOAT_EQ(desc.decibelGain(), 0.0f);
  desc.setValue(30);
  EXPECT_NEAR(desc.decibelGain(), 2.0f, 1e-5);
}

TEST(ParamDesc, OnOffClampsDefaultAndFollowsValue) {
  ParamDesc desc;
  desc.defineOnOff("On/Off", 5);
  EXPECT_EQ(desc.value(), 1);
  EXPECT_TRUE(desc.isOn());
  desc.setValue(0);
  EXPECT_FALSE(desc.isOn());
}

TEST(ParamDesc, SemitoneRatio) {
  ParamDesc desc = numeric(0, 2000);
  desc.setValue(12);
  EXPECT_NEAR(desc.semitoneRatio(), 2.0f, 1e-5);
  desc.setValue(1024);
  // 2^(1024/12) would still fit a float, so the 0 comes from a limit on the range and not from
  // overflow.
  EXPECT_FLOAT_EQ(desc.semitoneRatio(), 0.0f);
}

TEST(ParamDesc, SetMaximum) {
  ParamDesc desc;
  desc.defineNumeric("N", "", 0.0f, 0, 100, 0, 80, 0);
  desc.setValue(90);
  // Lowering the maximum pulls the value (90) and the default (80) down with it, and info() has to
  // agree. A maximum below the minimum is ignored.
  desc.setMaximum(50);
  EXPECT_EQ(desc.max(), 50);
  EXPECT_EQ(desc.value(), 50);
  EXPECT_EQ(desc.defaultValue(), 50);
  EXPECT_EQ(desc.info().max, 50);
  EXPECT_EQ(desc.info().defaultValue, 50);
  desc.setMaximum(-1);
  EXPECT_EQ(desc.max(), 50);
}

TEST(ParamDesc, SelectByText) {
  ParamDesc desc;
  desc.defineList("Fil Type", "", 0, 3, 4, 2, "LP12LP24BP12HP12");
  // Items are four characters wide, so LP24 at offset 4 is item 1.
  desc.selectByText("LP24");
  EXPECT_EQ(desc.value(), 1);
  desc.selectByText("P12L");  // found at offset 2, not an item boundary
  EXPECT_EQ(desc.value(), 2);
}

TEST(ParamDesc, SelectByTextSearchesAlternativeLists) {
  // The run of x fills the places of items 9 to 12, so that "all " stays item 13 as in the current
  // list. " 1  " is missing from the current list, so it is found here at offset 0, which is the
  // minimum, 1.
  static const char* const kOlder[] = {" 1   2   3   4   5   6   7   8  xxxxxxxxxxxxxxxxall ",
                                       nullptr};
  ParamDesc desc;
  desc.defineList("Voices", "", 1, 13, 4, 8,
                  "mono  2   3   4   5   6   7   8   9  10  11  12  all ", kOlder);
  desc.selectByText(" 1  ");
  EXPECT_EQ(desc.value(), 1);
  desc.setValue(5);
  desc.selectByText("none");
  EXPECT_EQ(desc.value(), 5);  // no list matches: left as it is
}

TEST(ParamDesc, ListWithoutTextIsNotDefined) {
  ParamDesc desc;
  desc.defineList("L", "", 0, 3, 4, 0, nullptr);
  EXPECT_EQ(desc.kind(), ParamKind::None);
}

TEST(ParamDesc, TextsAndFloatArrays) {
  ParamDesc text;
  text.defineText("Path", true, false, "12 Tone Equal");
  char out[320];
  text.text(out, sizeof out);
  EXPECT_STREQ(out, "12 Tone Equal");
  text.setText(std::string(400, 'x').c_str());
  // The text is cut to 319 characters, which with the terminator fills a 320-byte buffer.
  EXPECT_EQ(text.textValue().size(), 319u);
  text.reset();
  EXPECT_EQ(text.textValue(), "12 Tone Equal");

  ParamDesc floats;
  floats.defineFloatArray("F", 3);
  // Indices clamp to the ends of the array: -4 writes element 0 and 99 writes element 2.
  floats.setFloatAt(-4, 1.5f);
  floats.setFloatAt(99, 2.5f);
  EXPECT_FLOAT_EQ(floats.floatAt(0), 1.5f);
  EXPECT_FLOAT_EQ(floats.floatAt(2), 2.5f);
  floats.reset();
  EXPECT_FLOAT_EQ(floats.floatAt(2), 0.0f);
  floats.text(out, sizeof out);
  EXPECT_STREQ(out, "");
}

}  // namespace
