// No torn table is heard: while the user-interface thread flips "Osc 1 Wave 1" (the host's
// setParameter) between two waveforms as fast as it can, each flip re-mixing and publishing
// oscillator 1's band tables, sustained notes are rendered on the audio thread. Every chunk the
// voices render must have heard one whole mix, never part of one and part of the other (each
// voice through its own chain takes the tables for itself, so there it is one voice).
//
// The reference is exact: two more instances, seeded alike, play the same notes with the wave
// fixed to each of the two waveforms. The oscillators' phases depend on pitch alone, and with
// the filter switched off (the distortion is at 0) the voices' sum in the filter bus is the
// oscillators' sum times the amplitude ramp, before the chorus, whose state remembers earlier
// chunks: chunk k of it must equal chunk k of one of the two references sample for sample.
// For each lane width the CPU has (each voice through its own chain, SSE2 and AVX2 lanes).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/lanes/LaneWidth.h"
#include "engine/oscillators/WavetableOscillator.h"
#include "platform/ManualClock.h"
#include "plugin/OrbexPlugin.h"
#include "support/PluginRig.h"
#include "support/ScratchConfig.h"

namespace {

using W = WavetableOscillator;

constexpr int32_t kBlock = 512;  // one chunk: one lease of the tables per oscillator
constexpr auto kRenderTime = std::chrono::milliseconds(600);
constexpr uint32_t kSeed = 3;
constexpr int32_t kWave1Entry = 0;  // host entry "Osc 1 Wave 1"

// One plug-in playing with oscillator 1 on "Wave 1" alone.
struct Player {
  Player(int32_t wave, int32_t laneWidth) {
    if (!rig.start() || !(synth = rig.object())) {
      ADD_FAILURE() << "no plug-in: " << rig.error();
      return;
    }
    synth->random().seed(kSeed);
    synth->orbexInstrument().setLaneWidth(laneWidth);
    synth->orbexVoice(0).filter().setValue(0, VoiceFilter::kOffOn, 0);
    W& oscillator = synth->wavetable(0);
    oscillator.setValue(0, W::kBalance, 0);  // "Wave 2" has no weight
    oscillator.setValue(0, W::kWave1, wave);
    rig.plugin().processReplacing(kBlock);  // the first cycle configures the outputs
    // Through the lanes six notes, rendered together from one lease of the tables per chunk;
    // each voice through its own chain takes its own lease, so there one note.
    const std::vector<int32_t> notes = laneWidth == lanes::kScalarLanes
                                           ? std::vector<int32_t>{60}
                                           : std::vector<int32_t>{48, 55, 60, 64, 67, 72};
    for (int32_t note : notes) events.noteOn(0, 0, note, 100);
    rig.plugin().processEvents(events);
  }
  // One block; -> the voices' sum of its only chunk.
  const float* render() {
    rig.plugin().processReplacing(kBlock);
    return synth->bus(OrbexPlugin::kFilterBus);
  }

  testsupport::PluginRig rig{testsupport::RigOptions::inProcess()};
  OrbexPlugin* synth = nullptr;
  VstEventList events{8};
};

bool sameChunk(const float* a, const float* b) {
  return std::equal(a, a + kBlock, b);
}

class TornTable : public ::testing::TestWithParam<int32_t> {};

TEST_P(TornTable, EveryChunkHearsOneWholeMixWhileTheWaveFlips) {
  const int32_t laneWidth = GetParam();
  if (!lanes::laneWidthAvailable(laneWidth))
    GTEST_SKIP() << "this CPU has no lanes of width " << laneWidth;
  testsupport::ScratchConfig config;
  platform::ManualClock clock(1000);  // the parameter lock's waits become yields
  Player sine(W::kSine, laneWidth), saw(W::kSawtooth, laneWidth), flipping(W::kSine, laneWidth);
  for (const Player* player : {&sine, &saw, &flipping}) ASSERT_NE(player->synth, nullptr);

  VstPlugin& host = flipping.rig.plugin();
  ASSERT_EQ(host.parameterName(kWave1Entry), "Osc 1 Wave 1");
  const std::array<float, 2> positions = {0.0f, static_cast<float>(W::kSawtooth) / 29.0f};
  host.setParameter(kWave1Entry, positions[1]);
  ASSERT_EQ(flipping.synth->wavetable(0).value(0, W::kWave1), W::kSawtooth);
  host.setParameter(kWave1Entry, positions[0]);

  std::atomic<bool> rendering{true};
  int64_t flips = 0;
  std::thread ui([&] {
    for (; rendering.load(); ++flips) host.setParameter(kWave1Entry, positions[(flips + 1) % 2]);
  });

  int64_t chunks = 0, heardSine = 0, heardSaw = 0, torn = 0, changes = 0, alike = 0;
  int last = -1;
  const auto end = std::chrono::steady_clock::now() + kRenderTime;
  while (std::chrono::steady_clock::now() < end) {
    const float* reference[] = {sine.render(), saw.render()};
    const float* heard = flipping.render();
    if (sameChunk(reference[0], reference[1])) ++alike;
    const int which = sameChunk(heard, reference[0]) ? 0 : sameChunk(heard, reference[1]) ? 1 : -1;
    if (which < 0) ++torn;
    if (which == 0) ++heardSine;
    if (which == 1) ++heardSaw;
    if (which >= 0 && last >= 0 && which != last) ++changes;
    if (which >= 0) last = which;
    ++chunks;
  }
  rendering.store(false);
  ui.join();

  EXPECT_EQ(torn, 0) << "of " << chunks << " chunks";
  EXPECT_EQ(alike, 0) << "the two references must differ in every chunk";
  // The flips landed while the note played.
  EXPECT_GT(heardSine, 0);
  EXPECT_GT(heardSaw, 0);
  EXPECT_GT(changes, 10);
  EXPECT_GT(flips, 100);
  std::printf("[ torn     ] %lld chunks: %lld sine, %lld saw, %lld changes; %lld flips\n",
              static_cast<long long>(chunks), static_cast<long long>(heardSine),
              static_cast<long long>(heardSaw), static_cast<long long>(changes),
              static_cast<long long>(flips));
}

INSTANTIATE_TEST_SUITE_P(LaneWidths, TornTable,
                         ::testing::Values(lanes::kScalarLanes, lanes::kSse2Lanes,
                                           lanes::kAvx2Lanes));

}  // namespace
