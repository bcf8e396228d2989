// The lanes render what each voice's own chain renders. Two engines, seeded alike, play the same
// notes, one through the per-voice chain (lane width 1, the reference) and one through the lanes
// of a width the CPU has; their outputs may differ by no more than -120 dB of full scale in any
// sample. Notes start and end at odd offsets inside blocks (chunks that are no multiple of a
// control step), more notes sound than one lane group holds, and with a low polyphony voices are
// stolen while their lane group plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "EngineHarness.h"
#include "engine/lanes/LaneWidth.h"
#include "support/Measure.h"

namespace {

constexpr float kLimit = 1.0e-6f;  // -120 dB of full scale
constexpr int32_t kBlock = 300;
constexpr int32_t kBlocks = 40;
constexpr int32_t kHeldBlocks = 3;

struct LaneCase {
  const char* name;
  int32_t polyphony;
  std::function<void(EngineHarness&)> sound;
  float rate = 44100.0f;
};

void route(EngineHarness& h, int32_t route, int32_t source, int32_t destination, int32_t amount) {
  h.setParam(h.synGlo(), SynGloIns::kModSource + route, source);
  h.setParam(h.synGlo(), SynGloIns::kModDestination + route, destination);
  h.setParam(h.synGlo(), SynGloIns::kModAmount + route, amount);
}

void filterType(EngineHarness& h, int32_t type) {
  h.setParam(h.filter(), VoiceFilter::kType, type);
  h.setParam(h.filter(), VoiceFilter::kCutoff, 2000);
  h.setParam(h.filter(), VoiceFilter::kResonance, 70);
}

const LaneCase kCases[] = {
    {"default sound", 24, [](EngineHarness&) {}},
    {"stolen voices", 5, [](EngineHarness&) {}},
    {"unison", 24, [](EngineHarness& h) { h.setParam(h.synGlo(), SynGloIns::kSpread, 2000); }},
    {"unison, stolen", 7,
     [](EngineHarness& h) { h.setParam(h.synGlo(), SynGloIns::kSpread, 5000); }},
    {"LP24", 24, [](EngineHarness& h) { filterType(h, VoiceFilter::kLp24); }},
    {"HP12", 24, [](EngineHarness& h) { filterType(h, VoiceFilter::kHp12); }},
    {"HP24", 24, [](EngineHarness& h) { filterType(h, VoiceFilter::kHp24); }},
    {"BP12", 24, [](EngineHarness& h) { filterType(h, VoiceFilter::kBp12); }},
    {"BP24", 24, [](EngineHarness& h) { filterType(h, VoiceFilter::kBp24); }},
    {"BR12", 24, [](EngineHarness& h) { filterType(h, VoiceFilter::kBr12); }},
    {"BR24", 24, [](EngineHarness& h) { filterType(h, VoiceFilter::kBr24); }},
    {"filter off", 24, [](EngineHarness& h) { h.setParam(h.filter(), VoiceFilter::kOffOn, 0); }},
    {"resonant and low", 24,
     [](EngineHarness& h) {
       h.setParam(h.filter(), VoiceFilter::kCutoff, 200);
       h.setParam(h.filter(), VoiceFilter::kResonance, 100);
     }},
    {"hard distortion", 24,
     [](EngineHarness& h) {
       h.setParam(h.synth().voice(0).distortion(), Distortion::kIntense, 60);
     }},
    {"soft distortion", 24,
     [](EngineHarness& h) {
       h.setParam(h.synth().voice(0).distortion(), Distortion::kType, Distortion::kSoft);
       h.setParam(h.synth().voice(0).distortion(), Distortion::kIntense, 80);
     }},
    {"modula distortion", 24,
     [](EngineHarness& h) {
       h.setParam(h.synth().voice(0).distortion(), Distortion::kType, Distortion::kModula);
       h.setParam(h.synth().voice(0).distortion(), Distortion::kIntense, 40);
     }},
    // LFO 1 sweeps the pitch over four octaves up and down, so the bands change while the lanes
    // play, and bends the symmetry of oscillator 1.
    {"pitch and symmetry sweeps", 24,
     [](EngineHarness& h) {
       route(h, 0, SynGloIns::kLfo1Source, SynGloIns::kMainPitch, 10000);
       route(h, 1, SynGloIns::kLfo1Source, SynGloIns::kSymmetryOsc1, 9000);
     }},
    // The smoothed controllers move in every block (see play): the wheel opens the cutoff and
    // expression the level.
    {"controllers routed", 24,
     [](EngineHarness& h) {
       route(h, 0, SynGloIns::kMonoAftertouch + InstrumentEngine::kModulationWheel,
             SynGloIns::kCutoffFilter, 10000);
       route(h, 1, SynGloIns::kMonoAftertouch + InstrumentEngine::kExpression,
             SynGloIns::kMainAmplitude, 8000);
     }},
    {"default sound at 96 kHz", 24, [](EngineHarness&) {}, 96000.0f},
    {"unison, LP24 at 48 kHz", 24,
     [](EngineHarness& h) {
       h.setParam(h.synGlo(), SynGloIns::kSpread, 3000);
       filterType(h, VoiceFilter::kLp24);
     },
     48000.0f},
    {"free-running phases", 24,
     [](EngineHarness& h) {
       for (int32_t o = 0; o < 2; ++o) h.setParam(h.oscillator(o), VoiceOscillator::kFreeRun, 1);
     }},
};

// A note at an odd offset in every block, each held three blocks, then released with a short
// release, so voices start, end and (with a low polyphony) are stolen inside the lane groups;
// at the start a chord of 26 notes takes every voice and steals two. A pause in the notes lets
// the voices fall to a few and none (where the automatic width narrows) before they rise again.
// Pitch wheel, modulation wheel and expression move in every block.
std::vector<float> play(int32_t laneWidth, const LaneCase& c) {
  EngineHarness h(c.rate);
  h.instrument().setLaneWidth(laneWidth);
  h.setParam(h.ampEnvelope(), Envelope::kReleaseTime, 40);
  h.setParam(h.synGlo(), SynGloIns::kExactness, 90);  // per-note random offsets
  c.sound(h);
  h.instrument().setPolyphony(c.polyphony);
  for (int32_t k = 0; k < 26; ++k) h.noteOn(30 + 3 * k, 100, k);
  std::vector<float> out, left, right;
  for (int32_t block = 0; block < kBlocks; ++block) {
    const auto note = [](int32_t b) { return 36 + b * 7 % 48; };
    const bool pause = block >= 20 && block < 28;
    if (!pause) h.noteOn(note(block), 40 + block, block * 37 % kBlock);
    h.pitchBend(block * 977 % 16384, block * 3 % kBlock);
    h.controller(1, block * 29 % 128, block * 7 % kBlock);
    h.controller(11, 127 - block * 17 % 100, block * 5 % kBlock);
    if (block >= kHeldBlocks) h.noteOff(note(block - kHeldBlocks), block * 53 % kBlock);
    if (block == kHeldBlocks)
      for (int32_t k = 0; k < 26; ++k) h.noteOff(30 + 3 * k, 2 * k + 1);
    h.advanceClock(7);
    h.renderBlock(kBlock, left, right);
    out.insert(out.end(), left.begin(), left.end());
    out.insert(out.end(), right.begin(), right.end());
  }
  return out;
}

class LaneRendering : public ::testing::TestWithParam<int32_t> {};

TEST_P(LaneRendering, RenderWhatEachVoiceRendersAlone) {
  const int32_t width = GetParam();
  if (width != VoiceLanes::kAutomaticWidth && !lanes::laneWidthAvailable(width))
    GTEST_SKIP() << "this CPU cannot run lanes of width " << width
                 << (width == lanes::kAvx2Lanes ? " (no AVX2 and FMA)" : " (no SSE2)");
  for (const LaneCase& c : kCases) {
    const std::vector<float> reference = play(lanes::kScalarLanes, c);
    const std::vector<float> laned = play(width, c);
    ASSERT_EQ(laned.size(), reference.size());
    const testsupport::SampleDifference d = testsupport::largestDifference(reference, laned);
    EXPECT_GT(testsupport::peak(reference), 0.01f) << c.name << ": the reference must sound";
    EXPECT_LE(d.largest, kLimit) << c.name << ": sample " << d.at << " differs by "
                                 << 20.0 * std::log10(std::max(d.largest, 1e-30f)) << " dB";
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, LaneRendering,
                         ::testing::Values(lanes::kSse2Lanes, lanes::kAvx2Lanes,
                                           VoiceLanes::kAutomaticWidth),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == lanes::kAvx2Lanes   ? "Avx2"
                                  : info.param == lanes::kSse2Lanes ? "Sse2"
                                                                    : "Automatic";
                         });

// A width the CPU lacks falls back to the widest it has below it, never to one it cannot run;
// the automatic width (the default) is the widest the CPU has.
TEST(VoiceLaneWidth, FallsBackToWhatTheCpuRuns) {
  EngineHarness h(44100.0f);
  EXPECT_EQ(h.instrument().laneWidth(), lanes::bestLaneWidth());
  for (int32_t asked : {1, 2, 4, 7, 8, 16}) {
    h.instrument().setLaneWidth(asked);
    const int32_t got = h.instrument().laneWidth();
    EXPECT_TRUE(lanes::laneWidthAvailable(got)) << asked;
    EXPECT_LE(got, asked) << asked;
  }
  h.instrument().setLaneWidth(8);
  EXPECT_EQ(h.instrument().laneWidth(), lanes::bestLaneWidth());
  h.instrument().setLaneWidth(VoiceLanes::kAutomaticWidth);
  EXPECT_EQ(h.instrument().laneWidth(), lanes::bestLaneWidth());
}

}  // namespace
