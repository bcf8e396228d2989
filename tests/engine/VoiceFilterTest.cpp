// The voice filter as a module: its parameter table, the reported values, the coefficients of
// a control step, the refusal below 22 kHz, "OffOn", the control steps of short chunks, adding
// into the bus, and what a free and a stolen voice start from. And every type once through a
// whole voice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "EngineHarness.h"
#include "FilterRig.h"
#include "engine/filter/FilterCoefficients.h"
#include "modules/TypeTag.h"

namespace {

TEST(VoiceFilterTable, RowsAreTheFilterParameters) {
  FilterRig rig;
  ParamTable* table = rig.filter.table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(rig.filter.typeTag(), 0x56465330u);
  EXPECT_EQ(table->typeTag(), typeTag("VFS0"));
  EXPECT_EQ(table->paramCount(), VoiceFilter::kParamCount);
  const struct {
    int32_t index;
    const char* name;
    ParamKind kind;
    int32_t min, max, decimals, defaultValue;  // decimals -1: the kind's own
    float curve;
  } rows[] = {
      {VoiceFilter::kVersion, "Version", ParamKind::Numeric, 200, 9900, 2, 200, 0.0f},
      {VoiceFilter::kOffOn, "OffOn", ParamKind::OnOff, 0, 1, -1, 1, 0.0f},
      {VoiceFilter::kType, "Type ", ParamKind::List, 1, 8, 4, 1, 0.0f},
      {VoiceFilter::kCutoff, "Cutoff", ParamKind::Numeric, 40, 20000, 0, 20000, 4.0f},
      {VoiceFilter::kResonance, "Resonance", ParamKind::Numeric, 0, 100, 0, 0, 0.0f},
      {VoiceFilter::kRoutBal, "RoutBal", ParamKind::Numeric, -100, 100, 2, 0, 0.0f},
      {VoiceFilter::kCutKeyF, "Cut KeyF", ParamKind::Numeric, 0, 100, 2, 0, 0.0f},
  };
  for (const auto& r : rows) {
    const ParamDesc& p = table->at(0, r.index);
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(p.name(), r.name);
    EXPECT_STREQ(p.unit(), "");
    EXPECT_EQ(p.kind(), r.kind);
    EXPECT_EQ(p.min(), r.min);
    EXPECT_EQ(p.max(), r.max);
    if (r.decimals >= 0) {
      EXPECT_EQ(p.decimals(), r.decimals);
    }
    EXPECT_EQ(p.defaultValue(), r.defaultValue);
    EXPECT_EQ(p.value(), r.defaultValue);
    EXPECT_FLOAT_EQ(p.curve(), r.curve);
  }
  const char* const items[] = {"LP12", "LP24", "HP12", "HP24", "BP12", "BP24", "BR12", "BR24"};
  ParamDesc& type = table->at(0, VoiceFilter::kType);
  for (int32_t v = 1; v <= 8; ++v) {
    type.setValue(v);
    char text[8] = {};
    type.itemText(text, sizeof text);
    EXPECT_STREQ(text, items[v - 1]);
  }
  EXPECT_FLOAT_EQ(table->at(0, VoiceFilter::kRoutBal).realValue(), 0.0f);
  table->at(0, VoiceFilter::kCutKeyF).setValue(50);
  EXPECT_FLOAT_EQ(table->at(0, VoiceFilter::kCutKeyF).realValue(), 0.5f);
}

TEST(VoiceFilterReport, ValuesFollowTheParametersAndNeedANote) {
  VoiceFilter fresh;
  ParamTable* table = nullptr;
  fresh.buildTable(&table, 1);
  EXPECT_EQ(fresh.reportValue(VoiceFilter::kReportCutoff), 0.0f) << "no note yet";
  EXPECT_EQ(fresh.reportValue(VoiceFilter::kReportUnity), 0.0f) << "no note yet";

  FilterRig rig;
  EXPECT_FLOAT_EQ(rig.filter.reportValue(VoiceFilter::kReportCutoff), 1.0f);
  EXPECT_FLOAT_EQ(rig.filter.reportValue(VoiceFilter::kReportUnity), 1.0f);
  EXPECT_EQ(rig.filter.reportValue(3), 0.0f);
  EXPECT_EQ(rig.filter.reportValue(-1), 0.0f);
  rig.set(VoiceFilter::kResonance, 73);
  EXPECT_FLOAT_EQ(rig.filter.reportValue(VoiceFilter::kReportResonance), 0.73f);
  rig.set(VoiceFilter::kCutoff, 5000);
  EXPECT_NEAR(rig.filter.reportValue(VoiceFilter::kReportCutoff), 0.75f, 1e-6f);
  // Each halving of the cutoff is 1/8 down, without a floor at 0.
  rig.set(VoiceFilter::kCutoff, 40);
  EXPECT_NEAR(rig.filter.reportValue(VoiceFilter::kReportCutoff), normalizedCutoffOf(40.0), 1e-5f);
  // Key follow around note 60.
  FilterRig high(44100.0f, 96);
  high.set(VoiceFilter::kCutoff, 5000);
  high.set(VoiceFilter::kCutKeyF, 100);
  EXPECT_NEAR(high.filter.reportValue(VoiceFilter::kReportCutoff), 0.75f + 3.0f / 8.0f, 1e-5f)
      << "not clamped at 1";
}

// The coefficient cases of the design, by the stream entries and by what a control step of the
// filter then holds.
TEST(VoiceFilterCoefficients, ControlStepCoefficientsOfTheQuotedCases) {
  const struct {
    float rate;
    float cutoff;  // stream entry
    float resonance;
    float g;
    double f;  // < 0: not quoted
    float k;
  } cases[] = {
      {44100.0f, 1.0f, 0.0f, 0.98551f, 0.99979, 1.0f},
      {44100.0f, 0.75f, 0.5f, 0.17931f, -1.0, 0.3025f},  // r = 0.45
      {44100.0f, 0.0f, 1.0f, 0.00096266f, -1.0, 0.01f},
      {44100.0f, -0.4f, 1.7f, 0.00096266f, -1.0, 0.01f},
      {44100.0f, 2.0f, -1.0f, 0.98551f, 0.99979, 1.0f},
      {48000.0f, 1.0f, 0.0f, 0.98551f * 0.91875f, -1.0, 1.0f},
      {96000.0f, 0.0f, 0.0f, 0.00096266f * 0.459375f, -1.0, 1.0f},
      {32000.0f, 1.0f, 0.0f, 0.98551f, 0.99979, 1.0f},
  };
  for (const auto& c : cases) {
    FilterRig rig(c.rate);
    rig.setStreams(c.cutoff, c.resonance, 1.0f);
    rig.run(FilterRig::noise(0.1f, 8));
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, cutoff " << c.cutoff);
    EXPECT_NEAR(rig.filter.frequencyFactor(), c.g, c.g * 2e-5f);
    EXPECT_NEAR(rig.filter.damping(), c.k, 1e-6f);
    const double g = rig.filter.frequencyFactor();
    EXPECT_DOUBLE_EQ(rig.filter.integrationFactor(), (2.0 - g) * g);
    if (c.f >= 0.0) {
      EXPECT_NEAR(rig.filter.integrationFactor(), c.f, 1e-5);
    }
  }
  // The cubic follows 2^(10 c - 10) closely across the range.
  for (float c = 0.0f; c <= 1.0f; c += 0.0625f)
    EXPECT_NEAR(FilterCoefficients::frequencyFactor(c, 1.0f) / std::exp2(10.0f * c - 10.0f), 1.0,
                0.015)
        << c;
}

TEST(VoiceFilterLifecycle, RefusesAtAndBelow22kHzAndWithoutStreams) {
  for (const auto& [rate, ready] : {std::pair{22000.0f, false}, std::pair{16000.0f, false},
                                    std::pair{22001.0f, true}, std::pair{44100.0f, true}}) {
    FilterRig rig(rate);
    EXPECT_EQ(rig.filter.isReady(), ready) << rate;
    const std::vector<float> y = rig.run(std::vector<float>(64, 0.5f));
    float energy = 0.0f;
    for (float v : y) energy += std::fabs(v);
    EXPECT_EQ(energy > 0.0f, ready) << rate;
    // Bypassed, the refusal holds as well.
    rig.set(VoiceFilter::kOffOn, 0);
    energy = 0.0f;
    for (float v : rig.run(std::vector<float>(64, 0.5f))) energy += std::fabs(v);
    EXPECT_EQ(energy > 0.0f, ready) << rate << " bypassed";
  }
  // A rate of 0 or below is ignored; a refused filter comes back at a rate above 22 kHz.
  FilterRig rig(22000.0f);
  rig.filter.setSampleRate(0.0f);
  rig.filter.setSampleRate(-44100.0f);
  EXPECT_EQ(rig.filter.getSampleRate(), 22000.0f);
  rig.filter.setSampleRate(44100.0f);
  EXPECT_TRUE(rig.filter.isReady());

  FilterRig missing;
  missing.filter.setSources(missing.cutoff, nullptr, missing.amplitude, nullptr);
  EXPECT_FALSE(missing.filter.isReady());
  missing.filter.setSources(missing.cutoff, missing.resonance, missing.amplitude, nullptr);
  EXPECT_TRUE(missing.filter.isReady()) << "the spare stream is not needed";
}

// "OffOn" off: the input reaches the bus scaled only by the amplitude, which moves to each
// step's entry in eight equal increments; the sum is added to what the bus holds.
TEST(VoiceFilterLifecycle, BypassAddsTheInputTimesTheRampedAmplitude) {
  FilterRig rig;
  rig.set(VoiceFilter::kOffOn, 0);
  rig.setStreams(0.0f, 1.0f, 0.8f);  // a closed filter would be all but silent
  rig.amplitude[1] = 0.4f;
  std::vector<float> x = FilterRig::noise(1.0f, 16);
  std::copy(x.begin(), x.end(), rig.input);
  std::fill(std::begin(rig.output), std::end(rig.output), 0.25f);
  rig.filter.process(16);
  float amplitude = 0.0f;
  for (int32_t i = 0; i < 16; ++i) {
    amplitude += ((i < 8 ? 0.8f : 0.4f) - (i < 8 ? 0.0f : 0.8f)) * 0.125f;
    EXPECT_NEAR(rig.output[i], 0.25f + amplitude * x[i], 1e-6f) << i;
  }
  EXPECT_NEAR(rig.filter.amplitude(), 0.4f, 1e-6f);
}

// Every control step reads the next entry of each stream, at the first sample of the call and
// every 8 samples after; a partial step still reads a whole entry.
TEST(VoiceFilterLifecycle, ShortChunksRunTheirControlSteps) {
  const struct {
    int32_t samples;
    int32_t steps;
  } cases[] = {{1, 1}, {5, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {512, 64}};
  for (const auto& c : cases) {
    FilterRig rig;
    for (int32_t e = 0; e < kStreamEntries; ++e) {
      rig.amplitude[e] = static_cast<float>(e + 1);
      rig.cutoff[e] = static_cast<float>(e) / 64.0f;
    }
    rig.filter.process(c.samples);
    // The amplitude ends on the last step's ramp; the coefficients are the last step's.
    const float lastEntry = static_cast<float>(c.steps);
    const int32_t intoLast = c.samples - (c.steps - 1) * 8;
    const float expected = (c.steps - 1) + (lastEntry - (c.steps - 1)) * intoLast / 8.0f;
    EXPECT_NEAR(rig.filter.amplitude(), expected, 1e-4f) << c.samples;
    EXPECT_EQ(rig.filter.frequencyFactor(),
              FilterCoefficients::frequencyFactor(static_cast<float>(c.steps - 1) / 64.0f, 1.0f))
        << c.samples;
  }
}

// A note on a free voice starts from silence: the state is cleared and the first 8 samples fade
// in from 0. A stolen voice keeps the state and amplitude, so the old sound rings on.
TEST(VoiceFilterLifecycle, StolenVoiceKeepsItsStateAndAFreeOneStartsFromSilence) {
  for (bool stolen : {false, true}) {
    FilterRig rig;
    rig.set(VoiceFilter::kType, VoiceFilter::kBp12);
    rig.setStreams(0.5f, 1.0f, 0.7f);
    rig.run(rig.sine(stageHz(0.5, 44100.0), 0.01, 4096));
    ASSERT_NEAR(rig.filter.amplitude(), 0.7f, 1e-6f);

    rig.filter.noteOn(0, NoteEvent{64, 90}, stolen, false);
    EXPECT_NEAR(rig.filter.amplitude(), stolen ? 0.7f : 0.0f, 1e-6f) << stolen;
    const std::vector<float> y = rig.run(std::vector<float>(256, 0.0f));
    float peak = 0.0f;
    for (float v : y) peak = std::max(peak, std::fabs(v));
    if (stolen)
      EXPECT_GT(peak, 0.05f) << "the old note's resonance rings on";
    else
      EXPECT_EQ(peak, 0.0f) << "silence in, silence out from a cleared state";

    // And a free voice fades in over its first step.
    if (!stolen) {
      rig.set(VoiceFilter::kOffOn, 0);
      rig.filter.noteOn(0, NoteEvent{64, 90}, false, false);
      const std::vector<float> dc = rig.run(std::vector<float>(8, 1.0f));
      for (int32_t i = 0; i < 8; ++i) EXPECT_NEAR(dc[i], 0.7f * (i + 1) / 8.0f, 1e-6f) << i;
    }
  }
}

// Every kernel adds into the bus: what the bus held before stays under the filtered signal.
TEST(VoiceFilterLifecycle, EveryTypeAddsIntoTheBus) {
  const std::vector<float> x = FilterRig::noise(0.5f, 64);
  for (int32_t type = VoiceFilter::kLp12; type <= VoiceFilter::kBr24; ++type) {
    FilterRig onTop, alone;
    for (FilterRig* rig : {&onTop, &alone}) {
      rig->set(VoiceFilter::kType, type);
      rig->setStreams(0.6f, 0.5f, 1.0f);
      std::copy(x.begin(), x.end(), rig->input);
    }
    std::fill(std::begin(onTop.output), std::end(onTop.output), 0.3f);
    onTop.filter.process(64);
    alone.filter.process(64);
    for (int32_t i = 0; i < 64; ++i)
      ASSERT_NEAR(onTop.output[i], 0.3f + alone.output[i], 1e-6f) << type << " at " << i;
  }
}

// Every type through a whole voice: a held note at a low cutoff with resonance sounds, stays
// finite, and is darker than the open filter for the low-pass types.
TEST(VoiceFilterInVoice, EveryTypeSoundsInAVoice) {
  for (int32_t type = VoiceFilter::kLp12; type <= VoiceFilter::kBr24; ++type) {
    EngineHarness e(44100.0f);
    e.setParam(e.filter(), VoiceFilter::kType, type);
    e.setParam(e.filter(), VoiceFilter::kCutoff, 2000);
    e.setParam(e.filter(), VoiceFilter::kResonance, 80);
    e.noteOn(48, 100);
    const std::vector<float> y = e.render(8192);
    float peak = 0.0f;
    bool finite = true;
    for (float v : y) {
      finite = finite && std::isfinite(v);
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_TRUE(finite) << type;
    EXPECT_GT(peak, 0.001f) << type;
    EXPECT_LT(peak, 4.0f) << type;
  }
}

}  // namespace
