// The instrument's chorus on its own, wired as the plug-in wires it: its table and its four LFO
// modules with tables of their own, the filter bus as input and two output buffers. Gains are
// measured on steady signals, delays from impulse responses (the centroid of each tap's
// response), the tail through processWithTail, and the limits with extreme settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/effects/Chorus.h"

namespace {

struct Stereo {
  std::vector<float> left;
  std::vector<float> right;
};

class ChorusRig {
 public:
  explicit ChorusRig(float rate = 44100.0f) {
    chorus.buildTable(&chorusTable_, 1);
    for (int32_t i = 0; i < Chorus::kLfoCount; ++i) chorus.lfo(i).buildTable(&lfoTables_[i], 1);
    chorus.setSharedBus(0, input_);
    // The instrument starts the chorus playing for itself once, then the host's rate and resume.
    chorus.noteOn(0, NoteEvent{60, 100}, false, false);
    setRate(rate);
    chorus.resume();
  }

  void setRate(float rate) {
    chorus.setSampleRate(rate);
    for (int32_t i = 0; i < Chorus::kLfoCount; ++i) chorus.lfo(i).setSampleRate(rate);
  }

  void set(int32_t index, int32_t value) { chorus.setValue(0, index, value); }
  // The LFOs take a new rate at their next segment; a restart makes it apply from now on.
  void restart() { chorus.resume(); }

  // Runs the input through the chorus in chunks of at most 512 samples, into fresh outputs
  // (one shared buffer when `shared`). With `tail`, processWithTail(active) is used and
  // `answers` collects its results.
  Stereo run(const std::vector<float>& input, bool shared = false, const bool* active = nullptr,
             std::vector<bool>* answers = nullptr) {
    Stereo out;
    out.left.assign(input.size(), 0.0f);
    out.right.assign(input.size(), 0.0f);
    for (size_t at = 0; at < input.size(); at += kBusSamples) {
      const int32_t n = static_cast<int32_t>(std::min<size_t>(kBusSamples, input.size() - at));
      std::copy(input.begin() + at, input.begin() + at + n, input_);
      float* left = out.left.data() + at;
      float* right = shared ? left : out.right.data() + at;
      chorus.setInstrumentBus(0, 0, left);
      chorus.setInstrumentBus(0, 1, right);
      if (active) {
        const bool answer = chorus.processWithTail(*active, n);
        if (answers) answers->push_back(answer);
      } else {
        chorus.process(n);
      }
    }
    return out;
  }

  Stereo silence(size_t samples) { return run(std::vector<float>(samples, 0.0f)); }

  Chorus chorus;

 private:
  ParamTable* chorusTable_ = nullptr;
  ParamTable* lfoTables_[Chorus::kLfoCount] = {};
  float input_[kBusSamples] = {};
};

std::vector<float> noise(size_t samples, uint32_t seed = 1) {
  std::vector<float> x(samples);
  for (float& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }
  return x;
}

// The wet part of an output: out = (taps * wet + dry) * gain.
std::vector<float> wetPart(const std::vector<float>& out, const std::vector<float>& dry, float gain,
                           float wet) {
  std::vector<float> taps(out.size());
  for (size_t i = 0; i < out.size(); ++i) taps[i] = (out[i] / gain - dry[i]) / wet;
  return taps;
}

struct TapResponse {
  double weight;  // sum of the response inside the window
  double delay;   // its centroid, samples after the impulse
};

TapResponse tapAround(const std::vector<float>& taps, size_t impulseAt, double expectedDelay,
                      double halfWidth = 3.0) {
  double weight = 0.0;
  double moment = 0.0;
  const size_t from = impulseAt + static_cast<size_t>(std::max(0.0, expectedDelay - halfWidth));
  const size_t to = impulseAt + static_cast<size_t>(expectedDelay + halfWidth) + 1;
  for (size_t i = from; i <= to && i < taps.size(); ++i) {
    weight += taps[i];
    moment += taps[i] * static_cast<double>(i - impulseAt);
  }
  return {weight, weight != 0.0 ? moment / weight : 0.0};
}

double totalWeight(const std::vector<float>& taps, size_t from) {
  double sum = 0.0;
  for (size_t i = from; i < taps.size(); ++i) sum += std::fabs(taps[i]);
  return sum;
}

constexpr double kStepLag = kControlStepSamples;  // a settled tap trails its target by a step

TEST(ChorusTable, RowsTagAndLfoRates) {
  ChorusRig rig;
  const ParamTable* table = rig.chorus.table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(rig.chorus.typeTag(), 0x56434830u);
  EXPECT_EQ(table->paramCount(), Chorus::kParamCount);
  const char* names[] = {"Version",           "OffOn",        "Chorus Time",
                         "Chorus TimeSpread", "Chorus Speed", "Chorus SpeedSpread",
                         "Chorus Wet",        "Chorus Mode",  "Invert Signal"};
  for (int32_t i = 0; i < Chorus::kParamCount; ++i) EXPECT_STREQ(table->namePtr(0, i), names[i]);
  EXPECT_EQ(table->at(0, Chorus::kTime).defaultValue(), 200);
  EXPECT_FLOAT_EQ(table->at(0, Chorus::kTime).curve(), 4.0f);
  EXPECT_EQ(table->at(0, Chorus::kSpeed).max(), 4000);
  EXPECT_EQ(table->at(0, Chorus::kMode).max(), 1);

  // LFO "Frequency" in hundredths of Hz from speed (thousandths) and spread (percent).
  struct Case {
    int32_t speed, spread, centre, slow, fast;
  } cases[] = {
      {500, 30, 50, 35, 65},                            // 0.50, 0.35, 0.65 Hz
      {4000, 90, 400, 40, 760}, {333, 50, 33, 16, 49},  // integer parts of 33.3, 16.65, 49.95
      {20, 90, 4, 4, 4},                                // below 0.04 Hz the LFO's range lifts them
      {1000, 0, 100, 100, 100},
  };
  for (const Case& c : cases) {
    rig.set(Chorus::kSpeed, c.speed);
    rig.set(Chorus::kSpeedSpread, c.spread);
    const int32_t expected[] = {c.centre, c.slow, c.fast};
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(rig.chorus.lfo(i).value(0, Lfo::kFrequency), expected[i])
          << c.speed << "/" << c.spread << " lfo " << i;
      EXPECT_EQ(rig.chorus.lfo(i).value(0, Lfo::kNoteValue), -13);
    }
  }
}

TEST(ChorusDelays, DefaultsAndSpreads) {
  ChorusRig rig;
  EXPECT_FLOAT_EQ(rig.chorus.baseDelay(), 88.2f);
  EXPECT_FLOAT_EQ(rig.chorus.slowTapDelay(), 1.375f * 88.2f);
  EXPECT_FLOAT_EQ(rig.chorus.fastTapDelay(), 0.565f * 88.2f);
  EXPECT_FLOAT_EQ(rig.chorus.wet(), 0.6f);
  rig.set(Chorus::kInvert, 1);
  EXPECT_FLOAT_EQ(rig.chorus.wet(), -0.6f);
  rig.set(Chorus::kTime, 500);
  rig.set(Chorus::kTimeSpread, 0);
  EXPECT_FLOAT_EQ(rig.chorus.baseDelay(), 220.5f);
  EXPECT_FLOAT_EQ(rig.chorus.slowTapDelay(), 220.5f);
  EXPECT_FLOAT_EQ(rig.chorus.fastTapDelay(), 220.5f);
}

// A constant input fills the line, so every tap reads 1.0 and the output is (taps x wet + 1) x
// gain: the gains of both modes, inverted or not, on two buffers or one.
TEST(ChorusGains, SteadySignalPerModeWetAndOutputs) {
  struct Case {
    int32_t mode, wet;
    bool invert, shared;
    float gain, expected;
  } cases[] = {
      {0, 60, false, false, 0.7f, 0.7f + 0.42f},
      {0, 60, false, true, 0.35f, 2.0f * 0.35f * 1.6f},
      {0, 60, true, false, 0.7f, 0.7f - 0.42f},
      {0, 0, false, false, 1.0f, 1.0f},
      {0, 0, false, true, 0.5f, 1.0f},
      {0, 100, false, false, 0.5f, 1.0f},
      {1, 60, false, false, 0.64f, (1.2f + 1.0f) * 0.64f},
      {1, 60, false, true, 0.32f, 2.0f * (1.2f + 1.0f) * 0.32f},
      {1, 60, true, false, 0.64f, (1.0f - 1.2f) * 0.64f},
      {1, 100, false, false, 0.4f, 3.0f * 0.4f},
      {1, 0, false, true, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    ChorusRig rig;
    rig.set(Chorus::kMode, c.mode);
    rig.set(Chorus::kWet, c.wet);
    rig.set(Chorus::kInvert, c.invert ? 1 : 0);
    EXPECT_FLOAT_EQ(rig.chorus.outputGain(c.shared), c.gain);
    const Stereo out = rig.run(std::vector<float>(8192, 1.0f), c.shared);
    EXPECT_NEAR(out.left.back(), c.expected, 1e-5f)
        << "mode " << c.mode << " wet " << c.wet << " invert " << c.invert << " shared "
        << c.shared;
    if (!c.shared) {
      EXPECT_NEAR(out.right.back(), c.expected, 1e-5f);
    }
  }
}

TEST(ChorusGains, DryAtUnityWithoutWet) {
  for (bool shared : {false, true}) {
    for (int32_t mode : {0, 1}) {
      ChorusRig rig;
      rig.set(Chorus::kWet, 0);
      rig.set(Chorus::kMode, mode);
      const std::vector<float> in = noise(3000);
      const Stereo out = rig.run(in, shared);
      for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_FLOAT_EQ(out.left[i], in[i]) << i;
        if (!shared) {
          ASSERT_FLOAT_EQ(out.right[i], in[i]) << i;
        }
      }
    }
  }
}

TEST(ChorusGains, AddsIntoItsOutputs) {
  ChorusRig rig;
  rig.set(Chorus::kWet, 0);
  float bus[64];
  float left[64];
  float right[64];
  std::fill(bus, bus + 64, 0.25f);
  std::fill(left, left + 64, 1.0f);
  std::fill(right, right + 64, -1.0f);
  rig.chorus.setSharedBus(0, bus);
  rig.chorus.setInstrumentBus(0, 0, left);
  rig.chorus.setInstrumentBus(0, 1, right);
  rig.chorus.process(64);
  for (int32_t i = 0; i < 64; ++i) {
    EXPECT_FLOAT_EQ(left[i], 1.25f);
    EXPECT_FLOAT_EQ(right[i], -0.75f);
  }
}

// Mode 0 with the centre LFO at its slowest: after three seconds it stands near 0.48, and the
// two taps sit at (1 + m) t0 and (1 - m) t0 (plus the step lag), on opposite sides of t0.
TEST(ChorusDelays, TwoTapsSweptInOppositeDirections) {
  ChorusRig rig;
  rig.set(Chorus::kSpeed, 20);
  rig.set(Chorus::kWet, 100);
  rig.restart();
  rig.silence(3 * 44100);
  const float m = 0.66666f * rig.chorus.lfoValue(Chorus::kCentreLfo);
  ASSERT_GT(m, 0.2f);
  std::vector<float> in(1024, 0.0f);
  const size_t at = 10;
  in[at] = 1.0f;
  const Stereo out = rig.run(in);
  const float t0 = rig.chorus.baseDelay();
  const std::vector<float> tapL = wetPart(out.left, in, 0.5f, 1.0f);
  const std::vector<float> tapR = wetPart(out.right, in, 0.5f, 1.0f);
  const TapResponse left = tapAround(tapL, at, (1.0f + m) * t0 + kStepLag);
  const TapResponse right = tapAround(tapR, at, (1.0f - m) * t0 + kStepLag);
  EXPECT_NEAR(left.weight, 1.0, 1e-3);
  EXPECT_NEAR(right.weight, 1.0, 1e-3);
  EXPECT_NEAR(left.delay, (1.0f + m) * t0 + kStepLag, 0.1);
  EXPECT_NEAR(right.delay, (1.0f - m) * t0 + kStepLag, 0.1);
  // Nothing else: each side carries exactly one tap.
  EXPECT_NEAR(totalWeight(tapL, at + 1), 1.0, 1e-3);
  EXPECT_NEAR(totalWeight(tapR, at + 1), 1.0, 1e-3);
}

// Mode 1 near the LFOs' start (all three at 0.04 Hz, values near 0): left carries taps at t0
// and t1, right at t0 and t2.
TEST(ChorusDelays, FourTapsAtTheirSpreadDelays) {
  ChorusRig rig;
  rig.set(Chorus::kMode, 1);
  rig.set(Chorus::kSpeed, 20);
  rig.set(Chorus::kSpeedSpread, 0);
  rig.set(Chorus::kWet, 100);
  rig.restart();
  rig.silence(4096);
  const float vc = rig.chorus.lfoValue(Chorus::kCentreLfo);
  const float vs = rig.chorus.lfoValue(Chorus::kSlowLfo);
  const float vf = rig.chorus.lfoValue(Chorus::kFastLfo);
  std::vector<float> in(1024, 0.0f);
  const size_t at = 3;
  in[at] = 1.0f;
  const Stereo out = rig.run(in);
  const float t0 = rig.chorus.baseDelay();
  const float t1 = rig.chorus.slowTapDelay();
  const float t2 = rig.chorus.fastTapDelay();
  const std::vector<float> tapsL = wetPart(out.left, in, 0.4f, 1.0f);
  const std::vector<float> tapsR = wetPart(out.right, in, 0.4f, 1.0f);
  const double expected[4] = {(1.0 + 0.66666 * vc) * t0 + kStepLag,
                              (1.0 - 0.66666 * vc) * t0 + kStepLag,
                              (1.0 - 0.75 * vs) * t1 + kStepLag, (0.75 * vf + 1.0) * t2 + kStepLag};
  const TapResponse responses[4] = {
      tapAround(tapsL, at, expected[0]), tapAround(tapsR, at, expected[1]),
      tapAround(tapsL, at, expected[2]), tapAround(tapsR, at, expected[3])};
  for (int32_t tap = 0; tap < 4; ++tap) {
    EXPECT_NEAR(responses[tap].weight, 1.0, 1e-3) << "tap " << tap + 1;
    EXPECT_NEAR(responses[tap].delay, expected[tap], 0.1) << "tap " << tap + 1;
  }
  EXPECT_NEAR(totalWeight(tapsL, at + 1), 2.0, 2e-3);
  EXPECT_NEAR(totalWeight(tapsR, at + 1), 2.0, 2e-3);
}

TEST(ChorusModes, SlowAndFastLfosStandStillInModeZeroAndExtraTapsStartAtTapOne) {
  ChorusRig rig;
  rig.set(Chorus::kMode, 1);
  rig.run(noise(20000));
  const float slow = rig.chorus.lfoValue(Chorus::kSlowLfo);
  const float fast = rig.chorus.lfoValue(Chorus::kFastLfo);
  EXPECT_NE(slow, 0.0f);
  EXPECT_NE(fast, slow);
  rig.set(Chorus::kMode, 0);
  const float centre = rig.chorus.lfoValue(Chorus::kCentreLfo);
  rig.run(noise(20000, 7));
  EXPECT_EQ(rig.chorus.lfoValue(Chorus::kSlowLfo), slow);
  EXPECT_EQ(rig.chorus.lfoValue(Chorus::kFastLfo), fast);
  EXPECT_NE(rig.chorus.lfoValue(Chorus::kCentreLfo), centre);

  // Back to four taps: taps 3 and 4 restart where tap 1 is and move at most 1.25 per sample.
  rig.set(Chorus::kMode, 1);
  const double p1 = rig.chorus.tapPosition(Chorus::kTap1);
  rig.run(std::vector<float>(1, 0.0f));
  EXPECT_NEAR(rig.chorus.tapPosition(Chorus::kTap3), p1, 1.25);
  EXPECT_NEAR(rig.chorus.tapPosition(Chorus::kTap4), p1, 1.25);
  // The sound then differs from the two-tap mode on the same input.
  const std::vector<float> in = noise(4096, 3);
  ChorusRig two;
  ChorusRig four;
  four.set(Chorus::kMode, 1);
  const Stereo a = two.run(in);
  const Stereo b = four.run(in);
  double difference = 0.0;
  for (size_t i = 0; i < in.size(); ++i) difference += std::fabs(a.left[i] - b.left[i]);
  EXPECT_GT(difference / static_cast<double>(in.size()), 0.05);
}

// A refresh (the host's tempo changed, or the rate) recomputes rates and delays but leaves the
// running taps where they are, so four-tap mode does not click.
TEST(ChorusModes, ARefreshDoesNotMoveRunningTaps) {
  ChorusRig rig;
  rig.set(Chorus::kMode, 1);
  rig.run(noise(8192));
  double before[Chorus::kTapCount];
  for (int32_t tap = 0; tap < Chorus::kTapCount; ++tap) before[tap] = rig.chorus.tapPosition(tap);
  ASSERT_GT(std::fabs(before[Chorus::kTap3] - before[Chorus::kTap1]), 10.0);
  rig.chorus.setTempo(133.0f);
  rig.run(std::vector<float>(1, 0.0f));
  for (int32_t tap = 0; tap < Chorus::kTapCount; ++tap)
    EXPECT_NEAR(rig.chorus.tapPosition(tap), before[tap], 1.25) << tap;
}

TEST(ChorusRestart, TapsStartBehindAndTheLineIsCleared) {
  ChorusRig rig;
  rig.run(noise(5000));
  rig.chorus.resume();
  EXPECT_EQ(rig.chorus.writeIndex(), Chorus::kStartWriteIndex);
  for (int32_t tap = 0; tap < Chorus::kTapCount; ++tap) EXPECT_EQ(rig.chorus.tapPosition(tap), 0.0);

  // The taps move towards their delays at most 1.25 samples per sample.
  double previous = 0.0;
  for (int32_t call = 1; call <= 40; ++call) {
    rig.silence(4);
    const double p1 = rig.chorus.tapPosition(Chorus::kTap1);
    EXPECT_LE(p1 - previous, 4 * 1.25 + 1e-9);
    EXPECT_GE(p1 - previous, 4 * 0.8 - 1e-9);
    previous = p1;
  }
  // Settled at its delay plus the step lag. (Every call starts with a control point, so with
  // calls of 4 samples the LFO has advanced a step per 4 samples.)
  const double lag = rig.chorus.writeIndex() - rig.chorus.tapPosition(Chorus::kTap1);
  const float m = 0.66666f * rig.chorus.lfoValue(Chorus::kCentreLfo);
  EXPECT_NEAR(lag, (1.0f + m) * rig.chorus.baseDelay() + kStepLag, 0.1);

  // Only silence went in since the restart: nothing of the earlier noise comes out.
  rig.chorus.resume();
  const Stereo out = rig.silence(4096);
  for (size_t i = 0; i < out.left.size(); ++i) {
    ASSERT_EQ(out.left[i], 0.0f) << i;
    ASSERT_EQ(out.right[i], 0.0f) << i;
  }
}

// processWithTail: the chorus keeps running for 0.05 s (2205 samples at 44.1 kHz, five chunks
// of 512) after its input stopped, sounding out the delayed signal, then does nothing.
TEST(ChorusTail, KeepsSoundingForItsTailThenFallsSilent) {
  ChorusRig rig;
  const bool on = true;
  const bool off = false;
  std::vector<bool> answers;
  rig.run(noise(2048), false, &on, &answers);
  for (bool a : answers) EXPECT_TRUE(a);
  answers.clear();

  const Stereo tail = rig.run(std::vector<float>(8 * kBusSamples, 0.0f), false, &off, &answers);
  ASSERT_EQ(answers.size(), 8u);
  const int32_t tailSamples = static_cast<int32_t>(Chorus::kTailSeconds * 44100.0f);
  const size_t tailCalls = (tailSamples + kBusSamples - 1) / kBusSamples;
  for (size_t call = 0; call < answers.size(); ++call)
    EXPECT_EQ(answers[call], call < tailCalls) << call;
  // The delay line still sounds at the start of the tail, then the taps run dry.
  float early = 0.0f;
  for (size_t i = 0; i < 80; ++i) early = std::max(early, std::fabs(tail.left[i]));
  EXPECT_GT(early, 0.05f);
  for (size_t i = 200; i < tail.left.size(); ++i) {
    ASSERT_EQ(tail.left[i], 0.0f) << i;
    ASSERT_EQ(tail.right[i], 0.0f) << i;
  }

  // After the tail nothing is added, even with a signal on the bus, until it is active again.
  const Stereo idle = rig.run(std::vector<float>(kBusSamples, 1.0f), false, &off, &answers);
  EXPECT_FALSE(answers.back());
  for (float v : idle.left) ASSERT_EQ(v, 0.0f);
  const Stereo again = rig.run(std::vector<float>(kBusSamples, 1.0f), false, &on, &answers);
  EXPECT_TRUE(answers.back());
  EXPECT_NE(again.left.back(), 0.0f);
}

TEST(ChorusLimits, RefusesBelow22kHz) {
  struct Case {
    float rate;
    bool ready;
  } cases[] = {{21999.0f, false}, {22000.0f, true}, {8000.0f, false}, {44100.0f, true}};
  for (const Case& c : cases) {
    ChorusRig rig(c.rate);
    EXPECT_EQ(rig.chorus.isReady(), c.ready) << c.rate;
    const Stereo out = rig.run(std::vector<float>(1024, 0.5f));
    EXPECT_EQ(out.left.back() != 0.0f, c.ready) << c.rate;
    EXPECT_EQ(out.right.back() != 0.0f, c.ready) << c.rate;
  }
  // Rates that are no rate leave the chorus as it was.
  ChorusRig rig;
  for (float bad : {0.0f, -44100.0f, std::nanf("")}) {
    rig.setRate(bad);
    EXPECT_TRUE(rig.chorus.isReady());
    EXPECT_FLOAT_EQ(rig.chorus.baseDelay(), 88.2f);
  }
}

// At "Chorus TimeSpread" 0.90 the fourth tap's delay (1 - 1.45 x 0.9) t0 is below zero: it
// stays at the newest sample instead of reading the oldest part of the line.
TEST(ChorusLimits, NegativeSpreadDelayNeverReadsAheadOfTheInput) {
  ChorusRig rig;
  rig.set(Chorus::kMode, 1);
  rig.set(Chorus::kTimeSpread, 90);
  rig.set(Chorus::kTime, 500);
  rig.set(Chorus::kWet, 100);
  rig.set(Chorus::kSpeed, 20);
  rig.restart();
  ASSERT_LT(rig.chorus.fastTapDelay(), 0.0f);
  rig.silence(8192);
  std::vector<float> in(4096, 0.0f);
  const size_t at = 5;
  in[at] = 1.0f;
  const Stereo out = rig.run(in);
  const std::vector<float> tapsR = wetPart(out.right, in, 0.4f, 1.0f);
  const TapResponse fourth = tapAround(tapsR, at, kStepLag, 2.5);
  EXPECT_NEAR(fourth.weight, 1.0, 1e-3);
  EXPECT_NEAR(fourth.delay, kStepLag, 0.5);
  EXPECT_NEAR(totalWeight(tapsR, at + 1), 2.0, 2e-3);
  for (size_t i = at + 1000; i < tapsR.size(); ++i) ASSERT_NEAR(tapsR[i], 0.0f, 1e-6f) << i;
}

// The line is long enough for the longest delay at any rate: at 192 kHz with the longest time
// and spread and the slow LFO near its trough, tap 3 trails by more than 3000 samples, which a
// 2048-sample line would fold back to a much shorter echo.
TEST(ChorusLimits, LongestDelaysFitTheLineAtHighRates) {
  ChorusRig rig(192000.0f);
  EXPECT_GE(rig.chorus.lineLength(), 4096);
  rig.set(Chorus::kMode, 1);
  rig.set(Chorus::kSpeed, 200);
  rig.set(Chorus::kSpeedSpread, 0);
  rig.set(Chorus::kTime, 500);
  rig.set(Chorus::kTimeSpread, 90);
  rig.set(Chorus::kWet, 100);
  rig.restart();
  for (int32_t i = 0; i < 400 && rig.chorus.lfoValue(Chorus::kSlowLfo) > -0.9f; ++i)
    rig.silence(4096);
  ASSERT_LT(rig.chorus.lfoValue(Chorus::kSlowLfo), -0.9f);
  std::vector<float> in(8192, 0.0f);
  const size_t at = 1;
  in[at] = 1.0f;
  const Stereo out = rig.run(in);
  const std::vector<float> tapsL = wetPart(out.left, in, 0.4f, 1.0f);
  // Tap 1 arrives early (its delay is under 1000 samples); then nothing until tap 3.
  for (size_t i = at + 1000; i < at + 3000; ++i) ASSERT_NEAR(tapsL[i], 0.0f, 1e-6f) << i;
  const size_t peak =
      static_cast<size_t>(std::max_element(tapsL.begin() + at + 3000, tapsL.end()) - tapsL.begin());
  const TapResponse third = tapAround(tapsL, at, static_cast<double>(peak - at));
  // The sweeping tap reads at a speed of 1 +- 0.7 %, which weighs the impulse by 1 / speed.
  EXPECT_NEAR(third.weight, 1.0, 1e-2);
  EXPECT_GT(third.delay, 3000.0);
  EXPECT_LT(third.delay, 1.76 * rig.chorus.slowTapDelay() + kStepLag);
}

TEST(ChorusLimits, ExtremeSettingsStayFiniteAndBounded) {
  struct Setting {
    int32_t time, timeSpread, speed, speedSpread, wet, mode, invert;
  } settings[] = {
      {1, 0, 20, 0, 100, 0, 0},    {1, 90, 4000, 90, 100, 1, 1}, {500, 90, 4000, 90, 100, 1, 0},
      {500, 0, 20, 90, 100, 0, 1}, {500, 90, 20, 0, 0, 1, 0},    {1, 90, 4000, 0, 100, 1, 0},
  };
  const std::vector<float> in = noise(3 * 44100, 11);
  for (float rate : {22000.0f, 44100.0f, 96000.0f, 192000.0f}) {
    for (const Setting& s : settings) {
      ChorusRig rig(rate);
      rig.set(Chorus::kTime, s.time);
      rig.set(Chorus::kTimeSpread, s.timeSpread);
      rig.set(Chorus::kSpeed, s.speed);
      rig.set(Chorus::kSpeedSpread, s.speedSpread);
      rig.set(Chorus::kWet, s.wet);
      rig.set(Chorus::kMode, s.mode);
      rig.set(Chorus::kInvert, s.invert);
      const Stereo out = rig.run(in);
      for (size_t i = 0; i < in.size(); ++i) {
        // Dry plus at most two taps of a signal within -1..1.
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::fabs(out.left[i]) <= 3.0f)
            << rate << " " << i;
        ASSERT_TRUE(std::isfinite(out.right[i]) && std::fabs(out.right[i]) <= 3.0f)
            << rate << " " << i;
      }
    }
  }
}

// Past a million samples the write index is rebased; the taps keep their distances, so the
// output runs on without a seam.
TEST(ChorusLimits, RebasingTheWriteIndexLeavesNoSeam) {
  ChorusRig rig;
  rig.set(Chorus::kSpeed, 4000);
  const size_t total = 1000000 + 20 * kBusSamples;
  std::vector<float> in(total);
  for (size_t i = 0; i < total; ++i) in[i] = static_cast<float>(std::sin(i * 2.0 * M_PI / 441.0));
  const Stereo out = rig.run(in);
  EXPECT_LT(rig.chorus.writeIndex(), 2 * rig.chorus.lineLength() + 21 * kBusSamples);
  const double lag = rig.chorus.writeIndex() - rig.chorus.tapPosition(Chorus::kTap1);
  EXPECT_GT(lag, 0.0);
  EXPECT_LT(lag, 2.0 * rig.chorus.baseDelay() + kStepLag);
  // A 100 Hz sine of level < 2 changes by less than 0.03 per sample, seam or not.
  float largestStep = 0.0f;
  for (size_t i = 1; i < total; ++i)
    largestStep = std::max(largestStep, std::fabs(out.left[i] - out.left[i - 1]));
  EXPECT_LT(largestStep, 0.04f);
}

}  // namespace
