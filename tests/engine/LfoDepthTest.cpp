// The voice LFO: the delay / attack / decay envelope on its depth, its start phase, stolen and
// legato notes, the shared-phase start of a "mono" LFO and re-timing for a new speed.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LfoRig.h"
#include "engine/modulators/VoiceLfo.h"

namespace {

using VoiceLfoRig = SourceRig<VoiceLfo>;

constexpr int32_t kSlowestCentiHertz = 4;  // 0.04 Hz: a square holds +1 for 12.5 s

// A square at 0.04 Hz stands at +1 for the first 12.5 seconds, so the output is the depth.
void depthOnly(VoiceLfoRig& rig, int32_t delayMs, int32_t attackMs, int32_t decayMs) {
  rig.set(Lfo::kWaveform, Lfo::kSquare);
  rig.set(Lfo::kFrequency, kSlowestCentiHertz);
  rig.set(Lfo::kNoteValue, Lfo::kNoteValueOff);
  rig.set(VoiceLfo::kDelay, delayMs);
  rig.set(VoiceLfo::kAttack, attackMs);
  rig.set(VoiceLfo::kDecay, decayMs);
}

// The same random sequence for every rig that is given its own counter.
struct CountingDraws : RandomSource {
  int32_t random15() override {
    n = (n * 1103 + 4127) & 0x7FFF;
    return n;
  }
  int32_t n = 1;
};

// Steps of t seconds, as the envelope counts them.
int32_t stepsOf(double seconds) {
  return static_cast<int32_t>(static_cast<float>(seconds) * static_cast<float>(kTestControlRate));
}

TEST(LfoDepth, DelayThenAttackThenHoldWhenTheDecayIsInfinite) {
  VoiceLfoRig rig;
  depthOnly(rig, 1000, 500, 10001);
  rig.noteOn();
  const std::vector<float> trace = rig.run(stepsOf(4.0));
  const int32_t delay = stepsOf(1.0);   // 5512
  const int32_t attack = stepsOf(0.5);  // 2756
  for (int32_t k = 0; k < delay; ++k) ASSERT_NEAR(trace[k], 0.0f, 1e-5f) << k;
  for (int32_t k = delay; k < delay + attack; ++k)
    ASSERT_NEAR(trace[k], static_cast<float>(k + 1 - delay) / attack, 1e-4f) << k;
  for (size_t k = delay + attack; k < trace.size(); ++k) ASSERT_NEAR(trace[k], 1.0f, 1e-4f) << k;
  EXPECT_EQ(rig.module.envelopeStage(), VoiceLfo::kDecayStage);
}

TEST(LfoDepth, AFiniteDecayFadesTheLfoOutForTheRestOfTheNote) {
  VoiceLfoRig rig;
  depthOnly(rig, 0, 0, 2000);
  rig.noteOn();
  EXPECT_EQ(rig.value, 1.0f) << "no delay and no attack: full depth at once";
  const std::vector<float> trace = rig.run(stepsOf(5.0));
  const int32_t decay = stepsOf(2.0);
  for (int32_t k = 0; k < decay; ++k)
    ASSERT_NEAR(trace[k], 1.0f - static_cast<float>(k + 1) / decay, 1e-4f) << k;
  for (size_t k = decay; k < trace.size(); ++k) ASSERT_NEAR(trace[k], 0.0f, 1e-5f) << k;
  EXPECT_EQ(rig.module.envelopeStage(), VoiceLfo::kEnded);
}

TEST(LfoDepth, TheDepthScalesEveryWaveform) {
  // Attack 1 s: after half of it every waveform swings with half its amplitude.
  for (int32_t waveform = Lfo::kSine; waveform <= Lfo::kSampleHold; ++waveform) {
    VoiceLfoRig full;
    VoiceLfoRig rising;
    for (VoiceLfoRig* rig : {&full, &rising}) {
      rig->set(Lfo::kWaveform, waveform);
      rig->set(Lfo::kNoteValue, Lfo::kNoteValueOff);
      rig->set(Lfo::kFrequency, 500);
    }
    rising.set(VoiceLfo::kAttack, 1000);
    CountingDraws fullDraws, risingDraws;
    full.module.setRandomSource(&fullDraws);
    rising.module.setRandomSource(&risingDraws);
    full.noteOn();
    rising.noteOn();
    const std::vector<float> a = full.run(stepsOf(1.0));
    const std::vector<float> b = rising.run(stepsOf(1.0));
    // Wave times depth is published as one line per span, which may sag from the product by
    // a quarter of (wave change x depth change) over the span: at most 0.25 x 1 x 0.1 here.
    for (size_t k = 100; k < a.size(); k += 97) {
      const float depth = static_cast<float>(k + 1) / stepsOf(1.0);
      ASSERT_NEAR(b[k], a[k] * depth, 0.026f) << "waveform " << waveform << " step " << k;
    }
  }
}

TEST(LfoDepth, AFreshNoteStartsAtPhase) {
  for (int32_t phase : {0, 25, 60, 99}) {
    VoiceLfoRig rig;
    rig.set(Lfo::kWaveform, Lfo::kTriangle);
    rig.set(Lfo::kNoteValue, Lfo::kNoteValueOff);
    rig.set(VoiceLfo::kPhase, phase);
    rig.noteOn();
    const double p = phase / 100.0;
    const double expected = p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4;
    EXPECT_NEAR(rig.value, expected, 1e-5) << phase;
  }
}

TEST(LfoDepth, AStolenNoteRestartsTheWaveAndContinuesTheDepth) {
  VoiceLfoRig rig;
  rig.set(Lfo::kWaveform, Lfo::kSquare);
  rig.set(Lfo::kNoteValue, Lfo::kNoteValueOff);
  rig.set(VoiceLfo::kDelay, 200);
  rig.set(VoiceLfo::kAttack, 200);
  rig.noteOn();
  rig.run(stepsOf(1.1));  // full depth, a tenth into the second period (its +1 half)
  ASSERT_NEAR(rig.value, 1.0f, 1e-4f);
  rig.noteOn(true, false);

  // The depth moves from where it was to 0 over the delay, then attacks again; the square
  // starts a new period, whose first half is +1 for half a second.
  const std::vector<float> trace = rig.run(stepsOf(0.5) - 2);
  const int32_t fall = stepsOf(0.2);
  EXPECT_NEAR(trace[0], 1.0f - 1.0f / fall, 1e-3f) << "not from 0";
  EXPECT_NEAR(trace[fall / 2], 0.5f, 2e-3f);
  EXPECT_NEAR(trace[fall - 1], 0.0f, 1e-3f);
  EXPECT_NEAR(trace[fall + fall / 2], 0.5f, 2e-3f);
  for (size_t k = 0; k < trace.size(); ++k) ASSERT_GE(trace[k], -1e-5f) << "still the +1 half";
  EXPECT_NEAR(trace.back(), 1.0f, 1e-4f);
  EXPECT_LT(rig.run(4).back(), -0.99f) << "then the -1 half";
}

TEST(LfoDepth, ALegatoNoteLeavesTheLfoRunning) {
  for (int32_t waveform : {Lfo::kTriangle, Lfo::kSine, Lfo::kSquare, Lfo::kNoise}) {
    VoiceLfoRig plain;
    VoiceLfoRig legato;
    CountingDraws draws[2];
    for (VoiceLfoRig* rig : {&plain, &legato}) {
      rig->set(Lfo::kWaveform, waveform);
      rig->set(Lfo::kNoteValue, Lfo::kNoteValueOff);
      rig->set(Lfo::kFrequency, 300);
      rig->set(VoiceLfo::kAttack, 300);
      rig->module.setRandomSource(&draws[rig == &legato]);
      rig->noteOn();
    }
    plain.run(1000);
    legato.run(1000);
    legato.noteOn(true, true, 67);
    const std::vector<float> a = plain.run(stepsOf(2.0));
    const std::vector<float> b = legato.run(stepsOf(2.0));
    for (size_t k = 0; k < a.size(); ++k)
      ASSERT_NEAR(b[k], a[k], 1e-5f) << "waveform " << waveform << " step " << k;
  }
}

TEST(LfoDepth, AMonoLfoTakesTheSharedPhaseAtFullDepth) {
  VoiceLfoRig rig;
  rig.set(Lfo::kWaveform, Lfo::kTriangle);
  rig.set(Lfo::kNoteValue, Lfo::kNoteValueOff);
  rig.set(VoiceLfo::kDelay, 1000);
  rig.set(VoiceLfo::kAttack, 1000);
  rig.set(VoiceLfo::kPhase, 50);
  rig.noteOn();
  rig.module.setPhase(0.125);
  EXPECT_NEAR(rig.value, 0.5f, 1e-5f) << "neither Phase nor the delay";
  EXPECT_EQ(rig.module.envelopeLevel(), 1.0f);
  const std::vector<float> trace = rig.run(stepsOf(3.0));
  EXPECT_NEAR(trace[688], 1.0f, 1e-3f);
  EXPECT_NEAR(trace[688 + 2756], -1.0f, 1e-3f);
  EXPECT_NEAR(averagePeriod(trace), kTestControlRate, 1.0);
}

TEST(LfoDepth, SetSpeedRewindsToThePresentAndRetimesTheWave) {
  const struct {
    float speed;
    int32_t attackMs;
    float jump;  // the published line may sag from wave x depth while both move
  } cases[] = {{1.0f, 0, 1e-6f},     {-1.0f, 0, 1e-6f},     {2.0f, 0, 1e-6f},
               {1.0f, 2000, 0.032f}, {-1.0f, 2000, 0.032f}, {2.0f, 2000, 0.032f}};
  for (const auto& c : cases) {
    VoiceLfoRig rig;
    rig.set(Lfo::kWaveform, Lfo::kTriangle);
    rig.set(Lfo::kNoteValue, Lfo::kNoteValueOff);
    rig.set(VoiceLfo::kAttack, c.attackMs);
    rig.noteOn();
    rig.run(300);
    const float before = rig.value;
    const int32_t rest = 1378 - 300;
    rig.module.setSpeed(c.speed);
    EXPECT_NEAR(rig.value, before, c.jump) << c.speed;
    // The rising quarter now ends after rest / 4^speed steps, at the depth reached by then.
    const int32_t quicker = static_cast<int32_t>(rest * std::pow(4.0f, -c.speed) + 0.5f);
    const std::vector<float> trace = rig.run(quicker + 3);
    const float depth = c.attackMs == 0 ? 1.0f : static_cast<float>(300 + quicker) / stepsOf(2.0);
    EXPECT_NEAR(trace[quicker - 1], depth, 2e-3f) << c.speed;
    EXPECT_EQ(rig.module.stage(), 1) << "then the falling quarter";
  }
}

}  // namespace
