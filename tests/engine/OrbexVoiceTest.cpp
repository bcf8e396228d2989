/*
 * Tests a synthesizer voice from two sides: by measuring the audio it renders, and by reading the
 * control streams and state it leaves behind. The sound tests build their own harness and derive
 * frequency or level from the samples, mostly with plain sines and a dry chorus so that the
 * expected numbers can be worked out by hand. The fixture's tests force scalar lanes, because only
 * the per-voice chain writes the shared streams they read. In both groups parameters are in place
 * before the note they should affect, and streams are read only after a render.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "EngineHarness.h"
#include "engine/lanes/LaneWidth.h"

namespace {

// Frequency of a steady tone from its rising zero crossings (linearly interpolated) in
// samples [from, to).
double measuredFrequency(const std::vector<float>& x, size_t from, size_t to, float rate) {
  // Negative means that no crossing has been found yet; real positions are never below zero.
  double first = -1.0;
  double last = -1.0;
  int32_t crossings = 0;
  for (size_t i = from + 1; i < to && i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      // The straight line between the two samples gives the crossing a fractional position: -0.1
      // followed by 0.3 crosses 0.25 of a sample after the first. The divisor cannot be zero,
      // since the first sample is strictly negative and the second is not.
      const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  // N crossings enclose N - 1 whole periods, so averaging over the full span keeps the error of a
  // single crossing small. With fewer than two crossings there is no period to measure and the
  // result is 0, which fails any comparison with a real pitch.
  return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// Peak level of each window of `window` samples.
std::vector<float> levels(const std::vector<float>& x, size_t window) {
  std::vector<float> out;
  // An incomplete window at the end is dropped, so element k always covers samples k * window up
  // to (k + 1) * window.
  for (size_t i = 0; i + window <= x.size(); i += window) {
    float peak = 0.0f;
    for (size_t j = i; j < i + window; ++j) peak = std::max(peak, std::fabs(x[j]));
    out.push_back(peak);
  }
  return out;
}

// Both oscillators play a plain sine, and the chorus passes it dry.
void useSines(EngineHarness& h) {
  h.setParam(h.chorus(), Chorus::kWet, 0);
  for (int32_t w = 0; w < 2; ++w) {
    h.setParam(h.wavetable(w), WavetableOscillator::kWave1, WavetableOscillator::kSine);
    h.setParam(h.wavetable(w), WavetableOscillator::kBalance, 0);
  }
}

class OrbexVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<EngineHarness>(44100.0f);
    // The shared streams are written by the per-voice chain; lanes keep a column per voice.
    h->instrument().setLaneWidth(lanes::kScalarLanes);
  }
  // Index 0, the default, is the first entry of the stream.
  float streamAt(int32_t stream, int32_t step = 0) const { return h->stream(stream)[step]; }

  std::unique_ptr<EngineHarness> h;
};

TEST(OrbexVoiceSound, RenderedNoteHasTheTuningsFrequency) {
  const struct {
    float rate;
    int32_t note;
    double hertz;
  } cases[] = {{44100.0f, 69, 440.0}, {44100.0f, 60, 261.6256}, {48000.0f, 81, 880.0},
               {44100.0f, 45, 110.0}, {96000.0f, 76, 659.2551}, {32000.0f, 57, 220.0}};
  for (const auto& c : cases) {
    EngineHarness h(c.rate);
    useSines(h);
    h.noteOn(c.note, 127);
    const std::vector<float> out = h.render(static_cast<int32_t>(c.rate));
    // The first tenth of a second is left out of both the pitch and the peak measurement, so the
    // onset of the note cannot disturb them.
    const size_t settled = static_cast<size_t>(c.rate * 0.1f);
    EXPECT_NEAR(measuredFrequency(out, settled, out.size(), c.rate), c.hertz, c.hertz * 2e-4)
        << c.note << " at " << c.rate;
    float peak = 0.0f;
    for (size_t i = settled; i < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
    // Two oscillators of 0.175 each, main volume -6 dB doubled by the full velocity.
    EXPECT_NEAR(peak, 0.35f, 0.005f);
  }
}

// The oscillators follow a pitch offset p through their cubic approximation of 2^(4p).
double oscillatorRatio(double semitones) {
  // An octave is 12 / 48 = 0.25, since 2^(4 * 0.25) = 2. The polynomial approximates 2^p, and its
  // fourth power is the frequency ratio.
  const double p = semitones / 48.0;
  const double y =
      ((0.05362607007876781 * p + 0.2480732860777168) * p + 0.695218770961068) * p + 1.0;
  return y * y * y * y;
}

TEST(OrbexVoiceSound, PitchWheelBendsByTheBendRange) {
  const struct {
    int32_t semitones;
    bool wheelOn;
    double hertz;
  } cases[] = {{2, true, 440.0 * oscillatorRatio(2.0)},
               {12, true, 440.0 * oscillatorRatio(12.0)},
               {12, false, 440.0}};
  // Checks the helper itself before the cases rely on it. It yields about 2.006 for an octave, 0.3
  // percent sharp; that is more than the 0.1 percent allowed below, so an exact 880 Hz would not
  // do as the expected value.
  EXPECT_NEAR(oscillatorRatio(12.0), 2.0, 0.01);
  for (const auto& c : cases) {
    EngineHarness h(44100.0f);
    useSines(h);
    h.pitchBendSemitones = c.semitones;
    h.setParam(h.synGlo(), SynGloIns::kDmWheel, c.wheelOn ? 1 : 0);
    // The top of the 14-bit range, so the full bend range is expected. The last case sends it too,
    // and must stay at 440 Hz because the wheel is switched off.
    h.pitchBend(16383);
    h.noteOn(69, 127);
    const std::vector<float> out = h.render(44100);
    EXPECT_NEAR(measuredFrequency(out, 22050, out.size(), 44100.0f), c.hertz, c.hertz * 1e-3)
        << c.semitones << (c.wheelOn ? " on" : " off");
  }
}

TEST(OrbexVoiceSound, AmplitudeEnvelopeShapesTheRenderedNote) {
  EngineHarness h(44100.0f);
  useSines(h);
  h.setParam(h.ampEnvelope(), Envelope::kAttackTime, 100);
  h.setParam(h.ampEnvelope(), Envelope::kReleaseTime, 200);
  h.setParam(h.ampEnvelope(), Envelope::kLogDecay, 0);
  h.noteOn(69, 127);
  std::vector<float> out = h.render(44100);
  h.noteOff(69);
  const std::vector<float> tail = h.render(22050);
  // The held part is exactly 100 windows of 441 samples, so once the tail is appended the release
  // starts at window 100.
  out.insert(out.end(), tail.begin(), tail.end());
  const std::vector<float> level = levels(out, 441);  // 10 ms windows
  const float full = level[50];
  ASSERT_NEAR(full, 0.35f, 0.005f);
  // Linear attack over 0.1 s (windows 0..9), then the sustain; linear release over 0.2 s.
  EXPECT_NEAR(level[4], full * 0.5f, full * 0.06f);
  EXPECT_NEAR(level[11], full, full * 0.01f);
  // Window 109 spans 90 to 100 ms of the 200 ms release. The level is falling, so the peak comes
  // from the start of the window, near 0.55 of full, which the tolerance of 0.06 has to cover.
  EXPECT_NEAR(level[100 + 9], full * 0.5f, full * 0.06f);
  EXPECT_LT(level[100 + 20], 1e-6f);
  EXPECT_EQ(h.instrument().voicesInUse(), 0);
}

TEST_F(OrbexVoiceTest, OscillatorLevelsFollowBalanceAndSpread) {
  // Balance shares a total of 0.35 between the oscillators: 50 gives 0.175 each, 0 gives
  // everything to the first. A spread of 500 or 5000 alike scales the level by 0.4, as in 0.175 *
  // 0.4 = 0.07 and 0.35 * 0.4 = 0.14.
  const struct {
    int32_t balance;  // "Osc Bal" x 100
    int32_t spread;   // "Spread" x 100 (cents)
    float level1, level2;
  } cases[] = {{50, 0, 0.175f, 0.175f},
               {50, 500, 0.07f, 0.07f},
               {0, 0, 0.35f, 0.0f},
               {100, 5000, 0.0f, 0.14f}};
  for (const auto& c : cases) {
    h->setParam(h->synGlo(), SynGloIns::kOscBalance, c.balance);
    h->setParam(h->synGlo(), SynGloIns::kSpread, c.spread);
    h->noteOn(60, 100);
    h->render(64, 64);
    EXPECT_NEAR(streamAt(OrbexVoice::kAmplitude1Stream), c.level1, 1e-6f) << c.balance;
    EXPECT_NEAR(streamAt(OrbexVoice::kAmplitude2Stream), c.level2, 1e-6f) << c.balance;
    h->noteOff(60);
  }
}

TEST_F(OrbexVoiceTest, DetuneRaisesOscillatorOneAndLowersOscillatorTwo) {
  h->setParam(h->synGlo(), SynGloIns::kDetune, 100);  // 10.0 cents
  h->globalPitch = 0.01f;
  h->noteOn(60, 100);
  h->render(64, 64);
  // Pitch streams count in octaves, 1200 cents to 1.0. The global pitch shifts both oscillators
  // alike while the detune of 10 cents (0.00833) is added to one and subtracted from the other,
  // giving about 0.0183 and 0.0017.
  EXPECT_NEAR(streamAt(OrbexVoice::kPitch1Stream), 0.01f + 10.0f / 1200.0f, 1e-6f);
  EXPECT_NEAR(streamAt(OrbexVoice::kPitch2Stream), 0.01f - 10.0f / 1200.0f, 1e-6f);
  EXPECT_FLOAT_EQ(streamAt(OrbexVoice::kSymmetry1Stream), 1.0f);
  EXPECT_FLOAT_EQ(streamAt(OrbexVoice::kSymmetry2Stream), 1.0f);
}

TEST_F(OrbexVoiceTest, ExactnessSetsTheRangeOfTheRandomOffsets) {
  useSines(*h);
  h->noteOn(69, 100);
  const std::vector<float> first = h->render(2048);
  h->noteOff(69);
  h->render(4096);
  // The first note must have ended completely, so that the second render holds one voice alone and
  // can be compared sample for sample.
  ASSERT_EQ(h->instrument().voicesInUse(), 0);
  h->noteOn(69, 100);
  EXPECT_EQ(h->render(2048), first) << "at 1.00 two notes of one pitch are identical";

  h->setParam(h->synGlo(), SynGloIns::kExactness, 90);
  bool varied = false;
  for (int32_t n = 0; n < 20; ++n) {
    h->noteOn(60, 100);
    h->render(8, 8);
    const int32_t slot = h->soundingSlots().back();
    const OrbexVoice& v = h->voiceAt(slot);
    EXPECT_GE(v.randomOffset(OrbexVoice::kPitchSpread), 0.0f);
    EXPECT_LE(v.randomOffset(OrbexVoice::kPitchSpread), 0.002f);
    EXPECT_GE(v.randomOffset(OrbexVoice::kLevelFactor), 0.75f);
    EXPECT_LE(v.randomOffset(OrbexVoice::kLevelFactor), 1.0f);
    EXPECT_LE(v.randomOffset(OrbexVoice::kSymmetryOffset), 0.1f);
    EXPECT_LE(v.randomOffset(OrbexVoice::kCutoffOffset), 0.06f);
    EXPECT_LE(v.randomOffset(OrbexVoice::kResonanceOffset), 0.1f);
    // One random value serves both oscillators with opposite signs, so it spreads them apart
    // instead of shifting the note as a whole.
    EXPECT_FLOAT_EQ(v.destination(SynGloIns::kPitchOsc1), v.randomOffset(OrbexVoice::kPitchSpread));
    EXPECT_FLOAT_EQ(v.destination(SynGloIns::kPitchOsc2),
                    -v.randomOffset(OrbexVoice::kPitchSpread));
    varied = varied || v.randomOffset(OrbexVoice::kPitchSpread) > 0.0f;
    h->noteOff(60);
    h->render(2048);
  }
  // The pitch range checked above includes 0, so offsets stuck at zero would pass it; at least one
  // of the 20 notes has to differ.
  EXPECT_TRUE(varied);
}

TEST_F(OrbexVoiceTest, MainAmplitudeFollowsVolumeVelocityAndController) {
  // The velocity curve mixes a linear and an exponential part and is then mapped to -1..1.
  // Velocity 127 gives 2 * (4/9 + 5/9) - 1 = 1, hence 0.5 * (1 + 1) = 1.0 in the first case;
  // velocity 64 gives about -0.504, hence an amplitude near 0.248.
  const float softVelocity =
      2.0f * ((4.0f / 9.0f) * (64.0f / 127.0f) + (5.0f / 9.0f) * std::exp(-63.0f * 0.05f)) - 1.0f;
  const struct {
    const char* what;
    bool dmVelocity;
    int32_t velocity;
    int32_t volumeController;  // -1: none
    float expected;
  } cases[] = {
      {"velocity 127 doubles -6 dB", true, 127, -1, 1.0f},
      {"without DMVel", false, 127, -1, 0.5f},
      {"velocity 64 on the default curve", true, 64, -1, 0.5f * (1.0f + softVelocity)},
      {"CC 7 at 0 silences", true, 127, 0, 0.0f},
  };
  for (const auto& c : cases) {
    EngineHarness e(44100.0f);
    e.instrument().setLaneWidth(lanes::kScalarLanes);  // the shared streams are its
    e.setParam(e.synGlo(), SynGloIns::kDmVelocity, c.dmVelocity ? 1 : 0);
    if (c.volumeController >= 0) e.controller(7, c.volumeController);
    e.noteOn(60, c.velocity);
    e.render(1024, 512);  // past the 1 ms attack and decay: the envelope holds 1.0
    EXPECT_NEAR(e.stream(OrbexVoice::kAmplitudeStream)[0], c.expected, 1e-5f) << c.what;
  }
}

TEST_F(OrbexVoiceTest, FilterEnvelopeOpensOrClosesTheCutoff) {
  // The cutoff scale puts 20 kHz at 1.0 and loses 1.0 over eight octaves, so 1000 Hz, about 4.32
  // octaves lower, sits near 0.46. With the envelope at 1.0, full depth moves the cutoff to 1.0,
  // or to 0.0 when inverted; inverted half depth leaves half of it, about 0.23.
  const float reported = 1.0f + std::log2(1000.0f / 20000.0f) / 8.0f;
  const struct {
    bool invert;
    int32_t depth;  // "EnvDepth0" x 100
    float expected;
  } cases[] = {
      {false, 100, 1.0f}, {true, 100, 0.0f}, {false, 0, reported}, {true, 50, reported * 0.5f}};
  for (const auto& c : cases) {
    EngineHarness e(44100.0f);
    e.instrument().setLaneWidth(lanes::kScalarLanes);  // the shared streams are its
    e.setParam(e.filter(), VoiceFilter::kCutoff, 1000);
    e.setParam(e.synGlo(), SynGloIns::kFilterInvert, c.invert ? 1 : 0);
    e.setParam(e.synGlo(), SynGloIns::kEnvDepth, c.depth);
    e.noteOn(60, 100);
    e.render(1024, 512);  // the filter envelope holds its sustain of 1.0
    EXPECT_NEAR(e.stream(OrbexVoice::kCutoffStream)[0], c.expected, 1e-4f)
        << c.invert << " " << c.depth;
  }
  EXPECT_NEAR(h->filter().reportValue(VoiceFilter::kReportCutoff), 0.0f, 1e-6f)
      << "nothing to report before the first note";
}

// Chunks of 100 samples compute 13 steps (104 samples); the 4 extra samples per chunk add up,
// and every time they exceed a step the generators are stretched by one step.
TEST_F(OrbexVoiceTest, PartialStepsKeepTheGeneratorsInTime) {
  h->setParam(h->ampEnvelope(), Envelope::kAttackTime, 1000);
  h->setParam(h->ampEnvelope(), Envelope::kLogDecay, 0);
  h->noteOn(60, 100);
  // The third chunk brings the remainder to 12, which exceeds a step of 8 and leaves 4 after the
  // stretch. A remainder of exactly 8 does not trigger it, so the values alternate between 4 and
  // 8.
  const std::vector<int32_t> remainders = {4, 8, 4, 8, 4, 8};
  for (int32_t expected : remainders) {
    h->render(100, 100);
    EXPECT_EQ(h->voiceAt(0).subStepRemainder(), expected);
  }
  // Counts the six chunks already rendered. The stage is only looked at between chunks, so the end
  // of the attack is known to within 100 samples, and the limit of two seconds ends the loop if
  // the attack never finishes.
  int32_t samples = 600;
  while (h->voiceAt(0).ampEnvelope().stage() == Envelope::kAttack && samples < 88200) {
    h->render(100, 100);
    samples += 100;
  }
  // The attack of 5512 steps lasts 44096 samples; without the stretching it would end at
  // about 42400.
  EXPECT_NEAR(samples, 5512 * 8, 100);
}

TEST_F(OrbexVoiceTest, StolenVoiceStartsItsAttackFromItsLevel) {
  h->instrument().setPolyphony(2);
  h->setParam(h->ampEnvelope(), Envelope::kAttackTime, 500);
  h->noteOn(60, 100);
  h->render(8192, 512);
  // Takes the second and last voice, so the next note has to steal. The first voice is then 8704
  // samples, about 197 ms, into its 500 ms attack and still rising.
  h->noteOn(64, 100);
  h->render(512, 512);
  const float level = h->voiceAt(0).generatorValue(OrbexVoice::kAmpGenerator);
  ASSERT_GT(level, 0.5f);
  h->noteOn(67, 100, 0);
  h->render(8, 8);
  EXPECT_EQ(h->pool().slot(0).note, 67);
  EXPECT_FALSE(h->lastStartLegato);
  // Eight samples into a 500 ms attack, an envelope restarted from zero would still be close to
  // zero, so exceeding the old level shows that it continued from there.
  EXPECT_GT(h->voiceAt(0).generatorValue(OrbexVoice::kAmpGenerator), level);
  EXPECT_EQ(h->voiceAt(0).ampEnvelope().stage(), Envelope::kAttack);
}

TEST(OrbexVoiceSound, BusyRenderStaysFinite) {
  EngineHarness h(48000.0f);
  h.setParam(h.synGlo(), SynGloIns::kSpread, 2500);
  h.setParam(h.synGlo(), SynGloIns::kDetune, 500);
  h.setParam(h.synGlo(), SynGloIns::kExactness, 90);
  std::vector<float> all;
  for (int32_t round = 0; round < 8; ++round) {
    // Since 7 and 96 share no factor, the 30 notes of a round are all different, between 24 and
    // 119. Velocities run from 1 to 127 and never reach 0, which MIDI treats as a note-off.
    for (int32_t n = 0; n < 30; ++n) h.noteOn(24 + (n * 7 + round) % 96, 1 + (n * 13) % 127, n * 3);
    h.pitchBend(round * 2000);
    // The chunk limit grows from 1 to 428 samples over the rounds, so very short chunks and ones
    // ending inside a control step both occur.
    const std::vector<float> out = h.render(3000, 1 + round * 61);
    all.insert(all.end(), out.begin(), out.end());
    // Only every second note is released, by the same formula that started it; the others stay
    // held, so later rounds start their notes on top of them.
    for (int32_t n = 0; n < 30; n += 2) h.noteOff(24 + (n * 7 + round) % 96, n);
  }
  for (float sample : all) ASSERT_TRUE(std::isfinite(sample));
  // Silence is finite too, so the output must also be audible for the check above to mean
  // anything.
  EXPECT_GT(*std::max_element(all.begin(), all.end()), 0.1f);
}

}  // namespace
