// Shared LFO phases: their alignment to the host's song position, and a "mono" voice LFO that
// starts every note at the instrument's shared phase.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "EngineHarness.h"
#include "LfoRig.h"
#include "engine/modulators/LfoPhaseSync.h"
#include "engine/modulators/VoiceLfo.h"

namespace {

TEST(LfoPhaseSync, TheGridPhaseNearestToThePresentOneIsChosen) {
  const struct {
    const char* what;
    double phase, increment;
    int32_t samplesPerBar, position;
    double expected;
  } cases[] = {
      // One cycle per bar: the position within the bar, wherever the LFO stood.
      {"one cycle per bar", 0.8, 1.0 / 88200, 88200, 3 * 88200 + 22150, 22150.0 / 88200},
      {"one cycle per bar, close by", 0.3, 1.0 / 88200, 88200, 3 * 88200 + 22150, 22150.0 / 88200},
      {"two cycles per bar", 0.1, 2.0 / 88200, 88200, 88200 + 22150, 2 * 22150.0 / 88200},
      {"a slow LFO over many bars", 0.5, 1.0 / (4 * 88200), 88200, 6 * 88200, 0.5},
      // 1.25 cycles per bar: the grid phases of successive bars are a quarter cycle apart.
      {"a quarter cycle per bar, nearest ahead", 0.74, 0.00125, 1000, 0, 0.75},
      {"a quarter cycle per bar, stays", 0.1, 0.00125, 1000, 0, 0.0},
      {"a quarter cycle per bar, wraps below 0", 0.0, 0.00125, 1000, 160, 0.95},
      {"three quarters per bar", 0.5, 0.00075, 1000, 1000, 0.5},
      // Nothing to align to.
      {"no increment", 0.3, 0.0, 1000, 500, 0.3},
      {"no bar", 0.3, 0.001, 0, 500, 0.3},
  };
  for (const auto& c : cases) {
    const double aligned = alignedLfoPhase(c.phase, c.increment, c.samplesPerBar, c.position);
    EXPECT_NEAR(aligned, c.expected, 1e-9) << c.what;
    EXPECT_GE(aligned, 0.0) << c.what;
    EXPECT_LE(aligned, 1.0) << c.what;
  }
}

TEST(LfoPhaseSync, AlignedPhasesDifferFromTheGridByWholeBars) {
  // Whatever the LFO's rate, the result is the grid phase moved by a whole number of bars.
  for (double cyclesPerBar : {0.3, 0.7, 1.1, 1.62, 2.45, 3.0, 5.5}) {
    for (double phase : {0.0, 0.2, 0.5, 0.77, 0.99}) {
      const int32_t samplesPerBar = 96000;
      const int32_t position = 5 * samplesPerBar + 12345;
      const double r = cyclesPerBar / samplesPerBar;
      const double aligned = alignedLfoPhase(phase, r, samplesPerBar, position);
      const double grid = position * r;
      bool onGrid = false;
      for (int32_t bars = -200; bars <= 200 && !onGrid; ++bars) {
        const double d = aligned - (grid + bars * cyclesPerBar);
        onGrid = std::fabs(d - std::round(d)) < 1e-7;
      }
      EXPECT_TRUE(onGrid) << cyclesPerBar << " cycles per bar from " << phase;
    }
  }
}

// The engine harness as a host that reports a song position.
class TransportHarness : public EngineHarness {
 public:
  TransportHarness() : EngineHarness(kTestSampleRate) {}
  bool songPosition(int32_t& bar, int32_t& position) override {
    bar = samplesPerBar;
    position = blockPosition;
    return playing;
  }
  VoiceLfo& lfo1() { return voiceAt(0).lfo(0); }
  // What the plug-in does when the mono switch, the LFO's rate, the rate or the tempo change.
  void updateSharedLfo() {
    // LFO 1's switch: the module's row "LFO 0 Mono " (its names count from 0), the host's "LFO 1
    // Mono".
    const bool mono = synGlo().value(0, SynGloIns::kLfo1Mono) != 0;
    instrument().setSharedLfo(0, mono ? lfo1().phaseIncrement(0) * 0.125 : 0.0,
                              lfo1().isTempoSynced(0));
  }

  bool playing = true;
  int32_t samplesPerBar = 88200;  // 120 beats per minute at 44.1 kHz
  int32_t blockPosition = 0;
};

double triangleAt(double phase) {
  const double p = phase - std::floor(phase);
  return p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4;
}

TEST(LfoPhaseSync, AMonoLfoStartsAtTheSongPositionsPhase) {
  // The note arrives 100 samples into a block that starts 30000 samples into bar 6.
  constexpr int32_t kOffset = 100;
  constexpr double kWithinBar = 30000.0 + kOffset;
  constexpr double kPerSample = 0.5 / 44100.0;  // " 1/1 " at 120 beats per minute
  const struct {
    const char* what;
    bool mono;
    int32_t noteValue;
    bool playing;
    double sharedPhase;  // after the note-on
    double lfoPhase;
  } cases[] = {
      {"one cycle per bar", true, 1, true, kWithinBar / 88200, kWithinBar / 88200},
      {"two cycles per bar", true, 4, true, 2 * kWithinBar / 88200, 2 * kWithinBar / 88200},
      {"transport stopped", true, 1, false, 0.6 + kOffset * kPerSample, 0.6 + kOffset * kPerSample},
      {"not synced", true, Lfo::kNoteValueOff, true, 0.6 + kOffset * kPerSample,
       0.6 + kOffset * kPerSample},
      {"not mono: its own start phase", false, 1, true, 0.6, 0.2},
  };
  for (const auto& c : cases) {
    TransportHarness h;
    h.setParam(h.lfo1(), Lfo::kWaveform, Lfo::kTriangle);
    h.setParam(h.lfo1(), Lfo::kFrequency, 50);  // 0.5 Hz when not synced
    h.setParam(h.lfo1(), Lfo::kNoteValue, c.noteValue);
    h.setParam(h.lfo1(), VoiceLfo::kPhase, 20);
    // A mono LFO ignores the depth envelope; the other one starts at full depth here.
    h.setParam(h.lfo1(), VoiceLfo::kAttack, c.mono ? 1000 : 0);
    h.setParam(h.synGlo(), SynGloIns::kLfo1Mono, c.mono ? 1 : 0);
    h.updateSharedLfo();
    h.instrument().setSharedLfoPhase(0, 0.6);
    h.playing = c.playing;
    h.blockPosition = 5 * 88200 + 30000;

    // An event at the block's end is handled after its samples: the voice has not run yet.
    h.noteOn(69, 100, kOffset);
    h.render(kOffset, kOffset);
    ASSERT_EQ(h.soundingSlots().size(), 1u) << c.what;
    EXPECT_NEAR(h.instrument().sharedLfoPhase(0), c.sharedPhase, 1e-9) << c.what;
    const OrbexVoice& voice = h.voiceAt(h.soundingSlots()[0]);
    EXPECT_NEAR(voice.generatorValue(OrbexVoice::kLfo1Generator), triangleAt(c.lfoPhase), 1e-4)
        << c.what;
  }
}

}  // namespace
