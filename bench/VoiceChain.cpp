// Cost of the voice chain per voice and sample: the engine alone (no plug-in shell), with a
// number of held notes rendered in blocks of 512 samples at 44.1 kHz, for each lane width
// (1 = each voice through its own chain; 4 = SSE2 lanes; 8 = AVX2 lanes). The reported counter
// "voice_samples" is a rate; its inverse is the time per voice-sample.
//
//   orbex_bench --benchmark_filter=VoiceChain

#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/engine/EngineHarness.h"
#include "engine/lanes/LaneWidth.h"

namespace {

constexpr int32_t kBlock = 512;

void renderHeldNotes(benchmark::State& state, bool unison) {
  const int32_t voices = static_cast<int32_t>(state.range(0));
  const int32_t laneWidth = static_cast<int32_t>(state.range(1));
  if (!lanes::laneWidthAvailable(laneWidth)) {
    state.SkipWithError("this CPU has no lanes of that width (8 needs AVX2 and FMA, 4 SSE2)");
    return;
  }
  EngineHarness h(44100.0f);
  h.instrument().setLaneWidth(laneWidth);
  // A long sustain, so every voice sounds for the whole run.
  h.setParam(h.ampEnvelope(), Envelope::kAttackTime, 10);
  if (unison) h.setParam(h.synGlo(), SynGloIns::kSpread, 1000);
  for (int32_t v = 0; v < voices; ++v) h.noteOn(36 + (v * 5) % 60, 100);
  std::vector<float> left, right;
  h.renderBlock(kBlock, left, right);
  for (auto _ : state) {
    h.renderBlock(kBlock, left, right);
    benchmark::DoNotOptimize(left.data());
  }
  if (h.instrument().voicesInUse() != voices) state.SkipWithError("voices stopped sounding");
  state.counters["voice_samples"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock * voices, benchmark::Counter::kIsRate);
  state.counters["time_per_voice_sample"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * voices,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void VoiceChain(benchmark::State& state) {
  renderHeldNotes(state, false);
}

void VoiceChainUnison(benchmark::State& state) {
  renderHeldNotes(state, true);
}

}  // namespace

BENCHMARK(VoiceChain)->ArgNames({"voices", "lanes"})->ArgsProduct({{1, 8, 24}, {1, 4, 8}});
BENCHMARK(VoiceChainUnison)->ArgNames({"voices", "lanes"})->ArgsProduct({{24}, {1, 4, 8}});
