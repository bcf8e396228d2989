// Cost of the voice chain per voice and sample: the engine alone (no plug-in shell), with a
// number of held notes rendered in blocks of 512 samples at 44.1 kHz. The reported counter
// "voice_samples" is a rate; its inverse is the time per voice-sample.
//
//   orbex_bench --benchmark_filter=VoiceChain

#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/engine/EngineHarness.h"

namespace {

constexpr int32_t kBlock = 512;

void renderHeldNotes(benchmark::State& state, bool unison) {
  const int32_t voices = static_cast<int32_t>(state.range(0));
  EngineHarness h(44100.0f);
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

BENCHMARK(VoiceChain)->Arg(1)->Arg(8)->Arg(24);
BENCHMARK(VoiceChainUnison)->Arg(24);
